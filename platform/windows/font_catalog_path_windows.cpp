// The font catalog beside the program (tables/fonts.catalog), written by the
// build from the native build's fontconfig (scripts/build-windows.sh), so the
// runner picks the faces the native engine picks.
#include "platform/shared/posix_host.h"
#include "platform/web/fontconfig/font_catalog_path.h"

std::string FontCatalogPath() {
    std::string exe = PosixHost().ExecutablePath();
    size_t slash = exe.rfind('/');
    return (slash == std::string::npos ? std::string(".") : exe.substr(0, slash)) +
           "/tables/fonts.catalog";
}
