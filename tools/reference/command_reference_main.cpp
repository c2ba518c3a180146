// Writes the command reference pages the build installs: a manual page and
// a Markdown page, both from the command table.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/lib/command_reference.h"
#include "tools/lib/file_bytes.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: command_reference OUT.7 OUT.md\n");
        return 2;
    }
    const std::string man = CommandReferenceManPage(), md = CommandReferenceMarkdown();
    if (!WriteFileBytes(argv[1], std::vector<uint8_t>(man.begin(), man.end())) ||
        !WriteFileBytes(argv[2], std::vector<uint8_t>(md.begin(), md.end()))) {
        std::fprintf(stderr, "command_reference: cannot write %s or %s\n", argv[1], argv[2]);
        return 1;
    }
    return 0;
}
