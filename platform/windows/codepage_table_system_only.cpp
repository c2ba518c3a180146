// The code-page probes' tables: the system's conversion alone, to compare it
// with the native build's (tests/windows/codepages.sh).
#include "platform/codepage_tables/codepage_table.h"

std::unique_ptr<CodepageTable> LoadCodepageTable(int codepage) {
    return SystemCodepageTable(codepage);
}
