/*
 * Keeps each test's files in a folder emptied on request, and builds archive bytes in memory that
 * WriteTestFile can then put on disk.
 */
#include "tests/support/game_files.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>

namespace fs = std::filesystem;

fs::path FreshTestDir(const std::string& name) {
    fs::path dir = fs::path(testing::TempDir()) / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

std::string CurrentTestName() {
    return testing::UnitTest::GetInstance()->current_test_info()->name();
}

void WriteTestFile(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

std::string OneEntryArchive(const std::string& entry0) {
    std::string a;
    auto u32 = [&a](uint32_t v) {
        for (int i = 0; i < 4; ++i) a.push_back(char(v >> (8 * i)));
    };
    // Two 4-byte offsets take 8 bytes, so the entry starts at 8; a 5-byte entry gives 8 and 13.
    u32(8);
    u32(uint32_t(8 + entry0.size()));
    return a + entry0;
}
