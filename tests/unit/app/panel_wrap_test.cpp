// The engine's panel texts cut into lines: Latin words move whole to the next
// line ("another", never "anot/her"), CJK text breaks between any two
// characters, a two-byte character is never cut.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/player/overlay_drawing.h"
#include "platform/shared/codepage.h"

namespace {

// Every byte 8 pixels wide: a two-byte character 16.
class ByteFont final : public RealizedFont {
public:
    FontMetrics Metrics() override { return {}; }
    bool GetGlyph(uint32_t, Glyph&) override { return false; }
    int TextExtent(const std::string& bytes) override { return int(bytes.size()) * 8; }
};

TEST(PanelWrap, WordsMoveWholeAndCjkBreaksBetweenCharacters) {
    struct Row {
        const char* name;
        std::string utf8;
        int width;
        std::vector<std::string> lines;  // UTF-8
    };
    const std::vector<Row> rows = {
        {"fits", "a snapshot", 80, {"a snapshot"}},
        {"a word moves whole", "of another game", 72, {"of", "another", "game"}},
        {"the reason of the issue",
         "a snapshot of another game",
         120,
         {"a snapshot of", "another game"}},
        {"a word longer than a line breaks inside", "abcdefghijkl", 40, {"abcde", "fghij", "kl"}},
        {"spaces at a break are left out", "ab    cd", 32, {"ab", "cd"}},
        {"CJK between characters", "快速存档位中的快照", 48, {"快速存", "档位中", "的快照"}},
        {"a Latin word after CJK moves whole", "快照 snapshot", 96, {"快照", "snapshot"}},
        {"a line break", "one\ntwo", 200, {"one", "two"}},
    };
    PanelFont font;
    font.font = std::make_unique<ByteFont>();
    font.codepage = 936;
    for (const Row& r : rows) {
        std::vector<std::string> got;
        for (const std::string& l : WrapPanelText(font, FromUtf8(r.utf8, 936), r.width))
            got.push_back(ToUtf8(l, 936));
        EXPECT_EQ(got, r.lines) << r.name;
    }
}

}  // namespace
