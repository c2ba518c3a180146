// The web build's code-page tables: the files in the page's table folder.
#include "platform/codepage_tables/codepage_table.h"
#include "platform/web/web_paths.h"

std::unique_ptr<CodepageTable> LoadCodepageTable(int codepage) {
    return ReadCodepageTableFile(kWebTablesDir, codepage);
}
