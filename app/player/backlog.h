#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

struct ShownMessage;

// The messages the player has read, as they were shown, for the backlog. An
// entry is one page: what a task showed between two waits for the player (a
// click wait, a menu, the input box), a line per message. A page's first
// message drawn at once and followed by one revealed step by step is its
// speaker line, as games show a name above the words. Texts are the game's
// bytes, control bytes left out.
struct BacklogEntry {
    struct Line {
        std::string text;
        uint8_t fontSlot = 0;
        // The colour the game drew it in (the slot's text colour, pixel byte 0
        // in the low byte, as the overlay draws colours); kUnknownColour for a
        // line of a snapshot older than format 4.
        uint32_t colour = kUnknownColour;
    };
    static constexpr uint32_t kUnknownColour = 0xFF000000u;
    Line speaker;  // empty text: none
    std::vector<Line> lines;
    // The script position of the page's first message (after the speaker line).
    std::string archive;  // the script archive, or the file a block came from
    int entry = -1;
    uint32_t offset = 0;
    bool revealed = false;  // a message of the page was revealed step by step
};

class Backlog {
public:
    static constexpr size_t kCapacity = 200;

    // Every message as ShowMessage starts it. `onScreen`: it was drawn into the
    // picture or one of its layers; texts drawn into a picture that is not
    // shown (a button's label) are not something the player reads as a message.
    // `colour`: the text colour it was drawn in (see Line::colour).
    void Shown(const ShownMessage& shown, bool onScreen,
               uint32_t colour = BacklogEntry::kUnknownColour);
    // The line of a menu the player chose, "→ line" (`arrow` the game's bytes
    // of "→ "), on the page that asked (the task's open page).
    void Chosen(uint8_t task, uint8_t fontSlot, std::string_view text, std::string_view arrow);
    const std::deque<BacklogEntry>& Entries() const { return entries_; }

    // What a snapshot keeps besides the entries: per task, how far back from
    // the newest entry its open page is (1: the newest), 0 for none.
    std::vector<uint32_t> OpenPagesBack() const;
    // Everything replaced by a snapshot's (entries oldest first, at most
    // kCapacity; a distance beyond them counts as no open page).
    void Replace(std::deque<BacklogEntry> entries, const std::vector<uint32_t>& openPagesBack);

private:
    std::deque<BacklogEntry> entries_;
    uint64_t added_ = 0;  // entries ever added: the newest is added_ - 1
    // Per task: the serial number of its page still open (none: UINT64_MAX).
    std::vector<uint64_t> openPage_;
};
