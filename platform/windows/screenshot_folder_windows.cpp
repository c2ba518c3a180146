// Where Print Screen writes on Windows: the user's Pictures folder, in Vomarin\.
#include "platform/desktop/screenshot_name.h"
#include "platform/windows/known_folders.h"

std::string ScreenshotFolder() {
    std::string base = PicturesFolder();
    return (base.empty() ? std::string(".") : base) + "/Vomarin/";
}
