// The debug adapter's message framing and JSON, and the clock it holds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/debugger/dap_reader.h"
#include "engine/held_clock.h"

namespace {

// size() counts bytes, not characters, which is what Content-Length needs when a body holds UTF-8.
std::string Framed(const std::string& body) {
    return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// What the reader gives for `bytes` fed in pieces of `piece` bytes: the
// command of each message, or "!" for a fault.
std::vector<std::string> Read(const std::string& bytes, size_t piece) {
    // One reader serves all the pieces, because it must keep an unfinished header or body from one
    // Feed to the next.
    DapReader reader;
    std::vector<std::string> out;
    // The piece size must not be 0, or the loop would never advance. The last piece may be
    // shorter, as substr stops at the end.
    for (size_t at = 0; at < bytes.size(); at += piece) {
        reader.Feed(std::string_view(bytes).substr(at, piece));
        // One Feed may complete several messages, so the reader is emptied until it reports None.
        for (DapReader::Item item = reader.Next(); item.kind != DapReader::Item::Kind::None;
             item = reader.Next())
            out.push_back(item.kind == DapReader::Item::Kind::Fault ? "!"
                                                                    : item.message.Str("command"));
    }
    return out;
}

TEST(DapReader, MessagesSplitAnywhereComeOutWhole) {
    // The second message: a header name in lower case, blanks around the
    // number, another header, and a body whose length counts bytes (é is two).
    const std::string stream = Framed(R"({"command":"initialize"})") + "\r\n" +
                               "content-length:  20 \r\nContent-Type: json\r\n\r\n" +
                               R"({"command":"léger"})" + Framed(R"({"command":"threads"})");
    // Pieces of one byte split line ends, header names and the two bytes of é; the last size
    // delivers everything at once. The extra line end before the second header must be skipped,
    // not reported as a header without a length. That body is 12 + 6 + 2 = 20 bytes.
    for (size_t piece : {size_t(1), size_t(2), size_t(7), size_t(64), stream.size()})
        EXPECT_EQ(Read(stream, piece), (std::vector<std::string>{"initialize", "léger", "threads"}))
            << "pieces of " << piece;
}

TEST(DapReader, AFaultIsOneItemAndTheNextMessageStillComes) {
    struct Case {
        const char* what;
        std::string bytes;
    };
    const std::vector<Case> cases = {
        {"not JSON", Framed("{nope")},
        {"not an object", Framed("42")},
        {"no length", "X-Other: 1\r\n\r\n"},
        {"a negative length", "Content-Length: -4\r\n\r\n"},
        {"text after the value", Framed("{} {}")},
        {"too large", Framed(std::string(DapReader::kLargestBody + 1, ' '))},
        {"a bad escape", Framed(R"({"a":"\q"})")},
        {"a control character", Framed("{\"a\":\"\x01\"}")},
    };
    // The expected list is exact: a second "!" would mean that the reader lost its place and took
    // leftover bytes for another message. Where a body was announced, its bytes must be consumed
    // even though it is faulty or too large, so that the next header is found.
    for (const Case& c : cases)
        for (size_t piece : {size_t(3), size_t(1 << 16)})
            EXPECT_EQ(Read(c.bytes + Framed(R"({"command":"next"})"), piece),
                      (std::vector<std::string>{"!", "next"}))
                << c.what << ", pieces of " << piece;
}

TEST(DapJson, StringsAndNumbersComeBackAsWritten) {
    struct Case {
        std::string text, dumped;
    };
    for (const Case& c : std::vector<Case>{
             {R"({"a":"\u00e9\ud83d\ude00"})", "{\"a\":\"é😀\"}"},
             {R"({"n":-12,"f":2.5,"e":1e3})", R"({"n":-12,"f":2.5,"e":1000})"},
             {R"({"t":true,"x":null,"l":[1,[2]]})", R"({"t":true,"x":null,"l":[1,[2]]})"},
             {R"({"q":"a\"b\\c\n"})", R"({"q":"a\"b\\c\u000a"})"},
         }) {
        std::string error;
        std::optional<Json> j = ParseJson(c.text, error);
        ASSERT_TRUE(j) << c.text << ": " << error;
        EXPECT_EQ(j->Dump(), c.dumped) << c.text;
    }
}

TEST(DapJson, BytesThatAreNotUtf8StillGiveTheClientValidJson) {
    // A script's string in the game's code page must not break the client's parser.
    Json body = Json::Object();
    // 0x82 and 0xA0 are continuation bytes without a lead byte, so each becomes its own U+FFFD (EF
    // BF BD); 0x7F is valid ASCII and stays.
    body.Set("value", std::string("A\x82\xa0\x7f"));
    std::string error;
    std::optional<Json> back = ParseJson(body.Dump(), error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->Str("value"), "A\xEF\xBF\xBD\xEF\xBF\xBD\x7f");
}

class StepClock final : public Clock {
public:
    // Time moves only when the test changes this field.
    uint32_t now = 0;
    uint32_t NowMs() override { return now; }
    LocalTime Local() override { return {}; }
};

TEST(HeldClock, TimeStoppedDoesNotCountAcrossTheWrap) {
    struct Case {
        uint32_t start, beforeHold, held, after;
    };
    // In the second row the hold starts at 0xFFFFFF80 and the inner clock wraps to 0x180 during
    // it. After the release and 0x10 more, the held clock must read 0xFFFFFF90, not the inner
    // 0x190.
    for (Case c : {Case{1000, 50, 5000, 30}, Case{0xFFFFFF00u, 0x80, 0x200, 0x10}}) {
        StepClock inner;
        inner.now = c.start;
        HeldClock clock(inner);
        inner.now += c.beforeHold;
        uint32_t atHold = clock.NowMs();
        EXPECT_EQ(atHold, c.start + c.beforeHold);
        clock.Hold();
        inner.now += c.held;
        EXPECT_EQ(clock.NowMs(), atHold) << "no time passes while held";
        clock.Release();
        // Time added after the release counts in full; in the first row the clock goes from 1050
        // to 1080 while the inner one reads 6080.
        inner.now += c.after;
        EXPECT_EQ(clock.NowMs(), atHold + c.after) << c.start;
    }
}

}  // namespace
