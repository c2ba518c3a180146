#include "app/player/reading_assists.h"

#include "app/player/auto_mode_mark.h"
#include "app/player/backlog_panel.h"
#include "app/player/menu_keys.h"
#include "app/player/overlay.h"
#include "engine/engine.h"
#include "platform/win32_ids.h"
#include "text/text_state.h"

namespace {

ReadingAssists& Assists(Machine& m) {
    return App(m).assists;
}

bool FastForwarding(const ReadingAssists& a) {
    return a.ctrlHeld || a.shoulderHeld || (a.readSkip && !a.readSkipAtMenu);
}

void UpdatePace(Machine& m) {
    const ReadingAssists& a = Assists(m);
    m.pace.skip = FastForwarding(a);
    m.pace.autoAdvance = a.autoMode;
    m.pace.autoBaseMs = a.settings.autoBaseMs;
    m.pace.autoPerCharacterMs = a.settings.autoPerCharacterMs;
    m.pace.textSpeedPercent = a.settings.textSpeedPercent;
}

void OnMessageShown(Machine& m, const ShownMessage& shown) {
    NoteBacklogMessage(m, shown);
    ReadingAssists& a = Assists(m);
    std::string key = SeenMessages::Key(shown.archive.empty() ? shown.file : shown.archive,
                                        shown.entry, shown.offset, shown.source);
    bool unseen = a.seen.Add(key);
    // The skip of read text stops at the first message the player has not
    // read: that one is revealed and waits as usual.
    if (unseen && a.readSkip && !a.settings.skipUnseen) {
        a.readSkip = false;
        UpdatePace(m);
    }
}

}  // namespace

void SetUpReadingAssists(Machine& m, const AssistSettings& settings) {
    ReadingAssists& a = Assists(m);
    a.settings = settings;
    if (a.settings.fastForwardFactor < 1) a.settings.fastForwardFactor = 1;
    a.ctrlHeld = settings.startFastForward;
    a.autoMode = settings.startAuto;
    std::string why;
    if (!settings.seenFile.empty() && !a.seen.Load(settings.seenFile, &why)) {
        // A file the rules refuse is never written over: the run keeps none.
        m.Say("the seen messages " + settings.seenFile + " are not used (" + why +
              "); the messages read in this run are not kept");
        a.settings.seenFile.clear();
    }
    Text(m).messageShown = OnMessageShown;
    Text(m).choiceChosen = NoteBacklogChoice;
    AddMark(m, MakeAutoModeMark());
    AddMark(m, MakeFastForwardMark());
    AddMark(m, MakeReadSkipMark());
    UpdatePace(m);
}

bool ReadingAssistsTake(Machine& m, const WindowMessage& msg) {
    ReadingAssists& a = Assists(m);
    switch (msg.message) {
        case win32::WM_KEYDOWN:
        case win32::WM_KEYUP:
            // Held Ctrl is fast-forward; the game never sees it.
            if ((msg.wParam & 0xFF) != win32::VK_CONTROL) return false;
            a.ctrlHeld = msg.message == win32::WM_KEYDOWN;
            return true;
        case win32::WM_KILLFOCUS:
            // Ctrl's release goes to the window that has the keyboard now, so
            // fast-forward ends here. The game may look at the message too.
            a.ctrlHeld = false;
            UpdatePace(m);
            return false;
        case win32::WM_SYSKEYDOWN: {
            // Alt+key: keys the games of this engine never saw.
            const bool repeat = IsKeyRepeat(msg);
            if (IsAltKey(msg, kReadSkipKey)) {
                if (!repeat) a.readSkip = !a.readSkip;
            } else if (IsAltKey(msg, kAutoModeKey)) {
                if (!repeat) a.autoMode = !a.autoMode;
            } else {
                return false;
            }
            UpdatePace(m);
            return true;
        }
        default:
            return false;
    }
}

void PaceFrame(Machine& m, bool paused) {
    ReadingAssists& a = Assists(m);
    // A menu waits for the player: the skip of read text ends there, or
    // (skipAfterChoices) waits with it and goes on once the choice is made.
    const bool menu = a.readSkip && MenuWaiting(m);
    a.readSkipAtMenu = menu && a.settings.skipAfterChoices;
    if (menu && !a.settings.skipAfterChoices) a.readSkip = false;
    const uint32_t now = m.platform.clock->NowMs();
    const uint32_t passed = a.clockKnown ? now - a.lastPlatformMs : 0;
    // Paused, the game clock stands still: what the platform clock added is
    // taken back. Fast-forwarding, it runs the factor faster: what the
    // platform clock added is added factor - 1 times more.
    if (paused)
        m.pace.clockLead -= passed;
    else if (FastForwarding(a))
        m.pace.clockLead += passed * (a.settings.fastForwardFactor - 1);
    a.lastPlatformMs = now;
    a.clockKnown = true;
    UpdatePace(m);
}

bool SaveReadingAssists(Machine& m, std::string& error) {
    ReadingAssists& a = Assists(m);
    if (a.settings.seenFile.empty() || !a.seen.Changed()) return true;
    std::string why;
    if (a.seen.Save(a.settings.seenFile, &why)) return true;
    error = "cannot write the seen messages to " + a.settings.seenFile + " (" + why + ")";
    return false;
}
