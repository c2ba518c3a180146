#include "app/player/backlog.h"

#include <limits>

#include "text/text_state.h"

namespace {

constexpr uint64_t kNoPage = std::numeric_limits<uint64_t>::max();

// The text without control bytes (line breaks kept): the trail bytes of the
// double-byte code pages are never below 0x40, so no character is cut.
std::string Printable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x20 || c == '\n') out += c;
    return out;
}

}  // namespace

std::vector<uint32_t> Backlog::OpenPagesBack() const {
    std::vector<uint32_t> back;
    for (uint64_t open : openPage_)
        back.push_back(open != kNoPage && added_ - open <= entries_.size() ? uint32_t(added_ - open)
                                                                           : 0);
    return back;
}

void Backlog::Replace(std::deque<BacklogEntry> entries,
                      const std::vector<uint32_t>& openPagesBack) {
    entries_ = std::move(entries);
    while (entries_.size() > kCapacity) entries_.pop_front();
    added_ = entries_.size();
    openPage_.clear();
    for (uint32_t back : openPagesBack)
        openPage_.push_back(back != 0 && back <= entries_.size() ? added_ - back : kNoPage);
}

void Backlog::Chosen(uint8_t task, uint8_t fontSlot, std::string_view text,
                     std::string_view arrow) {
    std::string line = Printable(text);
    if (line.empty()) return;
    if (openPage_.size() <= task) openPage_.resize(size_t(task) + 1, kNoPage);
    uint64_t& open = openPage_[task];
    BacklogEntry* page = nullptr;
    if (open != kNoPage && added_ - open <= entries_.size())
        page = &entries_[entries_.size() - size_t(added_ - open)];
    if (!page) {
        if (entries_.size() == kCapacity) entries_.pop_front();
        entries_.emplace_back();
        open = added_++;
        page = &entries_.back();
    }
    page->lines.push_back({std::string(arrow) + line, fontSlot});
}

void Backlog::Shown(const ShownMessage& shown, bool onScreen, uint32_t colour) {
    if (openPage_.size() <= shown.task) openPage_.resize(size_t(shown.task) + 1, kNoPage);
    uint64_t& open = openPage_[shown.task];
    if (shown.newPage) open = kNoPage;
    std::string text = Printable(shown.text);
    if (!onScreen || text.empty()) return;
    // The page still open, unless it has gone out of the backlog already.
    BacklogEntry* page = nullptr;
    if (open != kNoPage && added_ - open <= entries_.size())
        page = &entries_[entries_.size() - size_t(added_ - open)];
    const std::string_view archive = shown.archive.empty() ? shown.file : shown.archive;
    if (!page && !entries_.empty()) {
        // The same question asked again (a menu left with Esc, and the script
        // shows its question once more): one page, as the player read it once.
        BacklogEntry& last = entries_.back();
        if (last.speaker.text.empty() && last.lines.size() == 1 && last.lines[0].text == text &&
            last.archive == archive && last.entry == shown.entry && last.offset == shown.offset) {
            open = added_ - 1;
            return;
        }
    }
    if (!page) {
        if (entries_.size() == kCapacity) entries_.pop_front();
        entries_.emplace_back();
        open = added_++;
        page = &entries_.back();
        page->archive = std::string(shown.archive.empty() ? shown.file : shown.archive);
        page->entry = shown.entry;
        page->offset = shown.offset;
    } else if (page->speaker.text.empty() && page->lines.size() == 1 && !page->revealed &&
               shown.revealed) {
        // A name drawn at once, then the words revealed: the name is the speaker.
        page->speaker = std::move(page->lines.front());
        page->lines.clear();
        page->archive = std::string(shown.archive.empty() ? shown.file : shown.archive);
        page->entry = shown.entry;
        page->offset = shown.offset;
    }
    page->lines.push_back({std::move(text), shown.fontSlot, colour & 0xFFFFFFu});
    page->revealed = page->revealed || shown.revealed;
}
