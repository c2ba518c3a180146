#pragma once
// What `--version` prints, the same for the engine and every tool: the
// project's version from the build (CMakeLists.txt's project VERSION) and the
// commit it was built from, when built from a checkout.
#include <string>
#include <string_view>

// "sciasm 0.1 (commit 89edaa4c1f2b)", or "sciasm 0.1" outside a checkout.
std::string VersionLine(std::string_view program);
