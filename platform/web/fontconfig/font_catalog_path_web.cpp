/*
 * Points the catalog lookup at the page's table folder, with no fallback.
 */
#include "platform/web/fontconfig/font_catalog_path.h"
#include "platform/web/web_paths.h"

std::string FontCatalogPath() {
    return std::string(kWebTablesDir) + "/fonts.catalog";
}

std::vector<std::string> SystemFontFolders() {
    return {};
}
