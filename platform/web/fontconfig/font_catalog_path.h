#pragma once
// Where the build that answers fontconfig from a catalog finds it: the page's
// table folder (the web build), the tables beside the program (Windows).
#include <string>

std::string FontCatalogPath();
