#pragma once
// Files the user or the program named, opened by their UTF-8 paths. On POSIX
// systems a path is bytes and these are std::fopen and the path itself; on
// Windows the C library would read a narrow name in the ANSI code page, so a
// folder such as C:\Users\田中\ would be missing: there the name crosses as
// UTF-16 (with the long-path prefix; device names such as NUL stay as they are).
#include <cstdio>
#include <filesystem>
#include <string>

// A path of the program's own (UTF-8) as std::filesystem's: a char8_t string
// converts as UTF-8 on every system, where a char one would go through Windows'
// ANSI code page; on POSIX systems both are the same bytes.
inline std::filesystem::path PathOfUtf8(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}
// And back, with '/' between names.
inline std::string Utf8OfPath(const std::filesystem::path& path) {
    std::u8string utf8 = path.generic_u8string();
    return std::string(utf8.begin(), utf8.end());
}

// std::fopen's contract (mode, null with errno on failure), the path in UTF-8.
std::FILE* OpenFileUtf8(const std::string& path, const char* mode);
// The path to construct a std::ifstream or std::ofstream with.
std::filesystem::path FilePathUtf8(const std::string& path);
// A path made by FilePathUtf8 (or taken from one) as UTF-8 for messages, with
// '/' between names.
std::string Utf8OfFilePath(const std::filesystem::path& path);
