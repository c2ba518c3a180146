#pragma once
// Where the build that answers fontconfig from a catalog finds it: the page's
// table folder (the web build), the tables beside the program (Windows).
#include <string>
#include <vector>

std::string FontCatalogPath();
// Where the system keeps its fonts, read when there is no catalog (the
// Windows program on a Windows machine); none in the web build.
std::vector<std::string> SystemFontFolders();
