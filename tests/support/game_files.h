#pragma once
// Small game folders on disk for the tests of what reads them: a fresh
// folder of the test's own, files written whole, a script archive.
#include <filesystem>
#include <string>

// An empty folder `name` in the test temp folder (what was there is removed).
std::filesystem::path FreshTestDir(const std::string& name);

// The name of the test running now, to keep each test's folder its own.
std::string CurrentTestName();

// Writes `bytes` as the whole file `p`, making its folders first.
void WriteTestFile(const std::filesystem::path& p, const std::string& bytes);

// An archive of one entry: the offset table (8, 8 + size), then the entry.
std::string OneEntryArchive(const std::string& entry0);
