#include "app/player/slot_requests.h"

#include <cstdio>

#include "engine/engine.h"
#include "engine/snapshot_start.h"
#include "engine/system.h"
#include "platform/win32_ids.h"
#include "vm/engine_texts.h"

namespace {

std::string SlotName(int slot) {
    return slot == kQuickSlot ? "the quick slot" : "slot " + std::to_string(slot);
}

// The engine's own boxes here are plain ASCII, the same bytes in every code page.
int Box(Machine& m, const std::string& text, uint32_t flags) {
    return m.ShowBox("Vomarin", text, flags, texts::kEngineCodepage);
}

void Take(Machine& m, const SnapshotSlots& slots, const SlotRequest& r, uint64_t elapsedMs) {
    // A file the game cannot use (another game's snapshot, a damaged one) is
    // replaced only when the player says so, even by the quick save: it may be
    // all that is left of another game's progress.
    SnapshotSlotInfo info = slots.Info(m, r.slot);
    if (info.present && !info.usable) {
        if (Box(m,
                "The file in " + SlotName(r.slot) + " is not a snapshot this game can use (" +
                    info.problem + "). Replace it with a snapshot of this game?",
                win32::MB_YESNO | win32::MB_ICONWARNING | win32::MB_DEFBUTTON2) != win32::IDYES)
            return;
    } else if (r.confirm && info.present &&
               Box(m,
                   "Replace the snapshot in " + SlotName(r.slot) + ", taken " +
                       SnapshotTimeText(info.header.local) + "?",
                   win32::MB_YESNO | win32::MB_ICONQUESTION) != win32::IDYES) {
        return;
    }
    std::string error;
    if (!slots.Take(m, r.slot, elapsedMs, error)) {
        std::fprintf(stderr, "vomarin: no snapshot taken into %s: %s\n", SlotName(r.slot).c_str(),
                     error.c_str());
        Box(m, "No snapshot was taken into " + SlotName(r.slot) + ": " + error + ".",
            win32::MB_OK | win32::MB_ICONERROR);
        return;
    }
    const std::string file = slots.FileOf(r.slot);
    std::fprintf(stderr, "vomarin: snapshot written to %s\n", file.c_str());
    if (m.platform.log) m.platform.log->Record("snapshot", {{"file", file}});
}

void Restore(Machine& m, const SnapshotSlots& slots, const SlotRequest& r) {
    SnapshotSlotInfo info = slots.Info(m, r.slot);
    std::string why = info.problem;
    if (why.empty() && !info.present) why = "there is no snapshot in " + SlotName(r.slot) + " yet";
    const std::string file = info.file.empty() ? SlotName(r.slot) : info.file;
    if (!info.usable) {
        RefuseSnapshot(m, file, why);
        return;
    }
    if (r.confirm && SystemIsOpen(m) &&
        Box(m,
            "Go back to the snapshot in " + SlotName(r.slot) + ", taken " +
                SnapshotTimeText(info.header.local) + "? What was played since then is lost.",
            win32::MB_YESNO | win32::MB_ICONQUESTION) != win32::IDYES)
        return;
    std::string error;
    if (!slots.Restore(m, r.slot, error)) RefuseSnapshot(m, file, error);
}

}  // namespace

std::string SnapshotTimeText(const LocalTime& t) {
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day,
                  t.hour, t.minute, t.second);
    return text;
}

void RequestSlot(Machine& m, const SlotRequest& request) {
    App(m).slotRequest = request;
}

void SetUpSnapshotSlots(Machine& m, const std::string& folder, const std::string& gameName) {
    App(m).slots = SnapshotSlots(folder, gameName);
}

void CarryOutSlotRequest(Machine& m, uint64_t elapsedMs) {
    AppState& app = App(m);
    if (!app.slotRequest) return;
    const SlotRequest r = *app.slotRequest;
    app.slotRequest.reset();
    if (r.kind == SlotRequest::Kind::Take)
        Take(m, app.slots, r, elapsedMs);
    else
        Restore(m, app.slots, r);
}
