#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fonts.h"
#include "vm/machine.h"
#include "vm/message_record.h"

constexpr int kFontSlotCount = 10;
constexpr int kMenuItemCount = 15;

// One of the ten fonts scripts configure by number.
struct FontSlot {
    std::unique_ptr<RealizedFont> handle;  // none until first realised
    int boxWidth = 8, boxHeight = 16;
    int baseWidth = 8, baseHeight = 16;
    uint8_t charSet = 134;  // GB2312_CHARSET
    uint8_t outPrecision = 0, clipPrecision = 0, quality = 0;
    uint8_t family = 0x30;  // FF_MODERN
    uint8_t pitch = 1;      // FIXED_PITCH
    int weight = 400;
    uint8_t italic = 0, underline = 0, strikeOut = 0;
    int escapement = 0, orientation = 0;
    std::array<char, 32> faceName{'S', 'i', 'm', 'H', 'e', 'i'};
    uint8_t changed = 1;
};

struct FaceEntry {
    std::array<char, 64> name{};
    uint8_t family = 0;
    uint8_t width = 0;
    uint8_t height = 0;
};

struct HotspotItem {
    uint8_t sourceSlot = 0;
    int16_t x = 0, y = 0;
    uint16_t plainX = 0, plainY = 0;
    uint16_t markedX = 0, markedY = 0;
    uint16_t plainHoverX = 0, plainHoverY = 0;
    uint16_t markedHoverX = 0, markedHoverY = 0;
    uint16_t width = 0, height = 0;
};

struct HotspotMenu {
    uint16_t definedMask = 0;
    uint8_t current = 255;
    uint16_t toggleMask = 0;
    Operand resultVariable = 0;
    Operand toggleVariable = 0;
    uint8_t flags = 0;
    uint8_t displaySlot = 0;
    std::array<HotspotItem, kMenuItemCount> items{};
};

struct ChoiceItem {
    uint16_t x = 0, y = 0, right = 0, bottom = 0;
    std::array<char, 256> text{};
};

struct ChoiceMenu {
    uint8_t displaySlot = 0;
    uint8_t fontSlot = 0;
    uint16_t definedMask = 0;
    uint8_t current = 255;
    Operand resultVariable = 0;
    std::array<uint32_t, 3> textColors{}, backColors{},
        shadowColors{};  // normal, chosen, highlighted
    uint16_t maxRight = 0, maxBottom = 0;
    std::array<ChoiceItem, kMenuItemCount> items{};
};

struct InputBox;

// One thing the player reads, as the text hook reports it: a message (the
// whole expanded text of one ShowMessage), a choice menu with its lines, or a
// text the player typed into the input box. Texts are the game's bytes.
struct ReadRecord {
    enum Kind : uint8_t { kMessage, kMenu, kTyped };
    Kind kind = kMessage;
    uint8_t task = 0;
    uint8_t slot = 0;   // the bitmap slot it is shown in
    uint8_t block = 0;  // the script position: the task's block and the command's offset
    uint32_t offset = 0;
    std::string_view text;
    std::vector<std::string_view> items;  // a menu's lines, in item order
};

// The process-wide tables of this subsystem, held by Machine::text.
struct TextState {
    TextState();
    ~TextState();
    TextState(const TextState&) = delete;
    TextState& operator=(const TextState&) = delete;

    // Font slots exist from CreateFontSlots to DestroyFontSlots.
    std::array<std::unique_ptr<FontSlot>, kFontSlotCount> fontSlots;
    std::vector<FaceEntry> faceList;  // FaceList

    std::array<HotspotMenu, kTaskCount> hotspots{};
    std::array<ChoiceMenu, kTaskCount> choices{};
    int skipMode = 0;  // SkipMode
    std::array<char, kTextBufferSize> drawBuffer{};

    // The text input box: at most one is open.
    std::unique_ptr<InputBox> inputBox;
    uint8_t inputBoxSlot = 0;
    std::array<char, 1024> inputResult{};
    // Fills the input box's font when no slot font exists: never realised slots
    // make the box measure with a plain default font, as the window's DC did.
    std::unique_ptr<RealizedFont> defaultInputFont;

    // --texthook: everything the player reads, one record each.
    std::function<void(Machine&, const ReadRecord&)> textHook;
    // The player's reading assists (seen messages, the backlog): every message
    // as ShowMessage starts it.
    std::function<void(Machine&, const struct ShownMessage&)> messageShown;
    // The backlog: the line of a choice menu the player chose (the game's bytes).
    std::function<void(Machine&, uint8_t task, uint8_t fontSlot, std::string_view text)>
        choiceChosen;
    // Per task: when auto mode began counting the task's click wait (game clock).
    std::array<uint32_t, kTaskCount> autoWaitStart{};
    std::array<bool, kTaskCount> autoWaitCounting{};
    // --text-wrap word (a player's setting for translated games; off keeps
    // every line where the script put it): a message line that would cross
    // its bitmap's right edge breaks before the crossing word.
    bool wordWrap = false;
    // Per task: the x its message began at, where a broken line goes on.
    std::array<uint16_t, kTaskCount> wrapStartX{};
    // Per task: the characters its messages showed since its last click wait ended.
    std::array<uint32_t, kTaskCount> autoCharacters{};
    // Per task: it waited for the player (a click wait ended, a menu or the
    // input box waited) since its last message: the next one starts a new page.
    std::array<bool, kTaskCount> waitedSinceMessage = [] {
        std::array<bool, kTaskCount> all{};
        all.fill(true);
        return all;
    }();
};

// A message as ShowMessage starts it, and the script position of its command.
struct ShownMessage {
    uint8_t task = 0;
    uint8_t slot = 0;
    uint8_t fontSlot = 0;
    bool revealed = false;     // revealed step by step (false: drawn at once)
    bool newPage = false;      // the task waited for the player since its last message
    std::string_view source;   // the text as the script gave it (variables unexpanded)
    std::string_view text;     // as shown, in the game's bytes
    std::string_view archive;  // the script archive's file name; empty for a work block
    int entry = -1;            // that archive's entry
    std::string_view file;     // a block read from a file: its name
    uint32_t offset = 0;       // the ShowMessage command's offset in its block
};

// The machine's TextState, which the engine that owns the machine built with it.
inline TextState& Text(Machine& m) {
    return *m.text;
}
// SkipMode as the waits see it: the scripts' flag or the player's skip.
inline bool Skipping(Machine& m) {
    return Text(m).skipMode != 0 || m.pace.skip;
}
// A menu or the input box waits for the current task: the texts shown before
// it count as read (auto mode's delay counts only what came after).
inline void AnswerWaited(Machine& m) {
    Text(m).autoCharacters[m.currentIndex] = 0;
    Text(m).waitedSinceMessage[m.currentIndex] = true;
}
inline MessageRecord& CurrentMessage(Machine& m) {
    return m.Current().message;
}
