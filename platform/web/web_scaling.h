#pragma once
#include <string>

// The player's scale mode (fit, integer, stretch) and filter (nearest,
// smooth) as the page places the canvas (page/scaling.js), which keeps them
// in the browser: the settings panel's rows change them at once.
namespace web_page {

void SetScaling(const std::string& mode, const std::string& filter);

}  // namespace web_page
