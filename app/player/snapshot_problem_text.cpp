/*
 * Translates the English reasons of the snapshot code by recognising their wording: whole
 * sentences by equality, the others by their start, sometimes with a suffix that must follow.
 * Names and paths are cut out of the sentence and put into the translated text. The literals here
 * must therefore match the strings built elsewhere, such as in SnapshotSlots and the slot
 * requests; a reworded reason falls through and is shown in English.
 */
#include "app/player/snapshot_problem_text.h"

#include <optional>
#include <string_view>

namespace {

bool StartsWith(std::string_view s, std::string_view prefix) {
    // substr shortens the count when s is the shorter one, so a short string simply compares
    // unequal.
    return s.substr(0, prefix.size()) == prefix;
}

// The text between `prefix` and `suffix` (s must start with prefix); none
// when `suffix` is not found after it.
std::optional<std::string> Between(std::string_view s, std::string_view prefix,
                                   std::string_view suffix) {
    s.remove_prefix(prefix.size());
    // The last occurrence counts, so a name that contains the suffix itself stays whole: with a
    // quote as suffix, Red "Fox" Inn" gives Red "Fox" Inn.
    size_t end = suffix.empty() ? s.size() : s.rfind(suffix);
    if (end == std::string_view::npos) return std::nullopt;
    return std::string(s.substr(0, end));
}

// "the quick slot" or "slot N" (as the English reasons name them) in the language.
std::string SlotInLanguage(UiLanguage language, const std::string& english) {
    if (english == "the quick slot") return UiFormat(language, UiText::TheQuickSlot);
    // "slot " is five characters long, so "slot 3" passes on "3".
    if (StartsWith(english, "slot "))
        return UiFormat(language, UiText::TheSlot, {english.substr(5)});
    return english;
}

}  // namespace

std::string SnapshotProblemText(UiLanguage language, const std::string& english) {
    // English readers get the full reason, including the detail that the translations drop.
    if (language == UiLanguage::English) return english;
    const std::string_view s = english;
    auto text = [&](UiText key, std::initializer_list<std::string> args = {}) {
        return UiFormat(language, key, args);
    };
    if (s == "not a snapshot of this engine") return text(UiText::SnapProblemNotOurs);
    if (StartsWith(s, "snapshot format ")) return text(UiText::SnapProblemFormat);
    if (StartsWith(s, "damaged snapshot")) return text(UiText::SnapProblemDamaged);
    if (StartsWith(s, "the snapshot is of another game (\"")) {
        std::optional<std::string> game = Between(s, "the snapshot is of another game (\"", "\"");
        // Without a closing quote the message is still chosen, with an empty name.
        return text(UiText::SnapProblemOtherGame, {game.value_or("")});
    }
    if (StartsWith(s, "the snapshot's ") && s.find("memory budget") != std::string_view::npos)
        return text(UiText::SnapProblemTooLarge);
    if (s == "the system has not the memory the snapshot needs")
        return text(UiText::SnapProblemTooLarge);
    constexpr std::string_view kCannotOpen = "cannot open the snapshot ";
    constexpr std::string_view kCannotRead = "cannot read the snapshot ";
    // One offset cuts off either prefix below, which works only while both have the same length.
    static_assert(kCannotOpen.size() == kCannotRead.size());
    if (StartsWith(s, kCannotOpen) || StartsWith(s, kCannotRead)) {
        // The path, without the reader's reason in brackets.
        const std::string_view rest = s.substr(kCannotOpen.size());
        // When no bracket follows, find gives npos and substr keeps the whole rest.
        const size_t detail = rest.find(" (");
        return text(UiText::SnapProblemUnreadable, {std::string(rest.substr(0, detail))});
    }
    // If the suffix is missing, control goes on to the later tests instead of returning a
    // half-filled text.
    if (StartsWith(s, "the game file "))
        if (auto name = Between(s, "the game file ", " the snapshot needs cannot be opened"))
            return text(UiText::SnapProblemGameFile, {*name});
    if (s == "the window or the display for the snapshot cannot be opened")
        return text(UiText::SnapProblemNoDisplay);
    if (StartsWith(s, "this run keeps no player data")) return text(UiText::SnapProblemNoData);
    if (StartsWith(s, "there is no snapshot in "))
        if (auto slot = Between(s, "there is no snapshot in ", " yet"))
            return text(UiText::SnapProblemNoneYet, {SlotInLanguage(language, *slot)});
    // The other-game reason begins with the same words but has already returned above; here the
    // suffix decides.
    if (StartsWith(s, "the snapshot "))
        if (auto file = Between(s, "the snapshot ", " cannot be written"))
            return text(UiText::SnapProblemCannotWrite, {*file});
    if (StartsWith(s, "the data folder "))
        if (auto folder = Between(s, "the data folder ", " cannot be made"))
            return text(UiText::SnapProblemDataFolder, {*folder});
    return english;
}
