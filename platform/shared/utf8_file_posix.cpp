// POSIX paths are bytes: the UTF-8 name is the name.
#include "platform/shared/utf8_file.h"

std::FILE* OpenFileUtf8(const std::string& path, const char* mode) {
    return std::fopen(path.c_str(), mode);
}

std::filesystem::path FilePathUtf8(const std::string& path) {
    return std::filesystem::path(path);
}

std::string Utf8OfFilePath(const std::filesystem::path& path) {
    return path.generic_string();
}
