/*
 * Carries out the snapshot request that waits in the app state. RequestSlot stores it there, and
 * CarryOutSlotRequest later removes it and passes it to Take or Restore. Both look at the slot
 * first through SnapshotSlots::Info, ask their questions, and only then let SnapshotSlots do the
 * work. Whatever the outcome, the player reads it in the interface language, while lines printed
 * here for the terminal stay in English.
 */
#include "app/player/slot_requests.h"

#include <cstdio>

#include "app/player/engine_box.h"
#include "app/player/notices.h"
#include "app/player/snapshot_problem_text.h"
#include "app/player/ui_texts.h"
#include "engine/engine.h"
#include "engine/snapshot_start.h"
#include "engine/system.h"
#include "platform/shared/codepage.h"
#include "platform/win32_ids.h"

namespace {

// The slot in a sentence of the player's language (UTF-8).
std::string SlotName(Machine& m, int slot) {
    // The quick slot has a text of its own without a number; slot 3 fills "3" into the numbered
    // text.
    const UiLanguage l = App(m).uiLanguage;
    return slot == kQuickSlot ? UiFormat(l, UiText::TheQuickSlot)
                              : UiFormat(l, UiText::TheSlot, {std::to_string(slot)});
}

// The engine's own box in the player's language.
int Box(Machine& m, const std::string& utf8, uint32_t flags) {
    // Gives back the button's id. The questions compare it with IDYES, so any other answer leaves
    // things as they are.
    return EngineBox(m, utf8, flags);
}

void Take(Machine& m, const SnapshotSlots& slots, const SlotRequest& r, uint64_t elapsedMs) {
    // A file the game cannot use (another game's snapshot, a damaged one) is
    // replaced only when the player says so, even by the quick save: it may be
    // all that is left of another game's progress.
    SnapshotSlotInfo info = slots.Info(m, r.slot);
    if (info.present && !info.usable) {
        // No is the default button here, unlike in the plain replace question below, so a careless
        // Return keeps the file.
        if (Box(m,
                UiFormat(
                    App(m).uiLanguage, UiText::AskReplaceUnusable,
                    {SlotName(m, r.slot), SnapshotProblemText(App(m).uiLanguage, info.problem)}),
                win32::MB_YESNO | win32::MB_ICONWARNING | win32::MB_DEFBUTTON2) != win32::IDYES)
            return;
    } else if (r.confirm && info.present &&
               Box(m,
                   UiFormat(App(m).uiLanguage, UiText::AskReplace,
                            {SlotName(m, r.slot), SnapshotTimeText(info.header.local)}),
                   win32::MB_YESNO | win32::MB_ICONQUESTION) != win32::IDYES) {
        return;
    }
    // The untranslated reason goes to stderr, and SnapshotProblemText turns the same string into
    // the box's wording.
    std::string error;
    if (!slots.Take(m, r.slot, elapsedMs, error)) {
        std::fprintf(stderr, "vomarin: no snapshot taken into %s: %s\n",
                     UiFormat(UiLanguage::English,
                              r.slot == kQuickSlot ? UiText::TheQuickSlot : UiText::TheSlot,
                              {std::to_string(r.slot)})
                         .c_str(),
                     error.c_str());
        Box(m,
            UiFormat(App(m).uiLanguage, UiText::TakeFailed,
                     {SlotName(m, r.slot), SnapshotProblemText(App(m).uiLanguage, error)}),
            win32::MB_OK | win32::MB_ICONERROR);
        return;
    }
    const std::string file = slots.FileOf(r.slot);
    std::fprintf(stderr, "vomarin: snapshot written to %s\n", file.c_str());
    if (m.platform.log) m.platform.log->Record("snapshot", {{"file", file}});
    const UiLanguage l = App(m).uiLanguage;
    ShowNotice(m, r.slot == kQuickSlot ? UiFormat(l, UiText::NoticeQuickSaved)
                                       : UiFormat(l, UiText::NoticeSaved, {SlotName(m, r.slot)}));
}

void Restore(Machine& m, const SnapshotSlots& slots, const SlotRequest& r) {
    SnapshotSlotInfo info = slots.Info(m, r.slot);
    std::string why = info.problem;
    // An empty reason with no file means a slot that is merely empty; a run without a folder
    // already brings its own reason. The wording must keep its start and its final " yet", because
    // SnapshotProblemText finds the slot's name between them.
    if (why.empty() && !info.present)
        why = "there is no snapshot in " +
              UiFormat(UiLanguage::English,
                       r.slot == kQuickSlot ? UiText::TheQuickSlot : UiText::TheSlot,
                       {std::to_string(r.slot)}) +
              " yet";
    // Without a data folder there is no path, so the slot's name stands in for it in the refusal.
    const std::string file = info.file.empty() ? SlotName(m, r.slot) : info.file;
    if (!info.usable) {
        RefuseSnapshot(m, file, why);
        ShowNotice(m, UiFormat(App(m).uiLanguage, UiText::NoticeRefused,
                               {SnapshotProblemText(App(m).uiLanguage, why)}));
        return;
    }
    // Asked only after the usable check, so the player never confirms a restore that is already
    // known to fail, and only while a game is open.
    if (r.confirm && SystemIsOpen(m) &&
        Box(m,
            UiFormat(App(m).uiLanguage, UiText::AskRestore,
                     {SlotName(m, r.slot), SnapshotTimeText(info.header.local)}),
            win32::MB_YESNO | win32::MB_ICONQUESTION) != win32::IDYES)
        return;
    std::string error;
    const UiLanguage l = App(m).uiLanguage;
    // This can still fail after a good Info, since the restore goes back to the file by its path.
    if (!slots.Restore(m, r.slot, error)) {
        RefuseSnapshot(m, file, error);
        ShowNotice(m, UiFormat(l, UiText::NoticeRefused, {SnapshotProblemText(l, error)}));
        return;
    }
    ShowNotice(m, r.slot == kQuickSlot ? UiFormat(l, UiText::NoticeQuickLoaded)
                                       : UiFormat(l, UiText::NoticeLoaded, {SlotName(m, r.slot)}));
}

}  // namespace

std::string SnapshotTimeText(const LocalTime& t) {
    // Zero padding keeps the columns even: hour 7, minute 5, second 9 gives "07:05:09".
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day,
                  t.hour, t.minute, t.second);
    return text;
}

void RequestSlot(Machine& m, const SlotRequest& request) {
    App(m).slotRequest = request;
}

void SetUpSnapshotSlots(Machine& m, const std::string& folder, const std::string& gameName) {
    // The new object starts without a cached archive hash, so none is carried over from an earlier
    // game.
    App(m).slots = SnapshotSlots(folder, gameName);
}

void CarryOutSlotRequest(Machine& m, uint64_t elapsedMs) {
    AppState& app = App(m);
    if (!app.slotRequest) return;
    // Copied and cleared before the work starts, so a request made meanwhile is not wiped out and
    // this one cannot run twice.
    const SlotRequest r = *app.slotRequest;
    app.slotRequest.reset();
    if (r.kind == SlotRequest::Kind::Take)
        Take(m, app.slots, r, elapsedMs);
    else
        Restore(m, app.slots, r);
}
