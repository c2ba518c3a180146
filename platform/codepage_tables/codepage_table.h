#pragma once
// One code page's conversions as tables (see web_tables_format.h for the
// values), read by the iconv of the builds whose C library has none.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/web/tables/web_tables_format.h"

struct CodepageTable {
    int codepage = 0;
    std::array<uint32_t, 256> single{};
    std::array<int, 256> leadRow{};  // row of the pair table, -1 when not a lead byte
    std::vector<uint32_t> pairs;     // 256 per lead byte
    std::vector<uint32_t> encode;    // 65536
};

// The table of `codepage`, or null when this build has none.
std::unique_ptr<CodepageTable> LoadCodepageTable(int codepage);
// The table make_web_tables wrote into `folder` (codepage-NNN.bin); null when
// it is missing or damaged.
std::unique_ptr<CodepageTable> ReadCodepageTableFile(const std::string& folder, int codepage);
// The table the system's own conversion gives (the Windows build; see
// platform/windows/codepage_table_system.cpp).
std::unique_ptr<CodepageTable> SystemCodepageTable(int codepage);
