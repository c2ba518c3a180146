/*
 * Draws the settings as a list over the game picture and turns keys, wheel and mouse into steps of
 * the selected one. Take moves the selection or calls Change, which updates the live value in the
 * app's state, writes it to the preferences if there are any, applies sound or display, shows a
 * notice and has List build the rows again. Row texts come from ValueOf, which reads the live
 * state, so Change has to alter that state before it asks for them. The panel holds no setting
 * values itself, just the list, the key line and the notice's drawing state.
 */
#include "app/player/settings_panel.h"

#include <algorithm>
#include <array>
#include <vector>

#include "app/player/engine_keys.h"
#include "app/player/hotkeys.h"
#include "app/player/notices.h"
#include "app/player/overlay.h"
#include "app/player/overlay_drawing.h"
#include "app/player/overlay_rows.h"
#include "app/player/player_sound.h"
#include "app/player/preferences.h"
#include "app/player/reading_assists.h"
#include "app/player/setting_choice_text.h"
#include "app/player/text_speed.h"
#include "app/player/ui_texts.h"
#include "engine/engine.h"
#include "gfx/display.h"
#include "gfx/gfx_state.h"
#include "platform/shared/codepage.h"
#include "platform/win32_ids.h"

namespace {

constexpr uint32_t kLabelColour = 0x96D2FF;
constexpr uint32_t kValueColour = 0xFFFFFF;
constexpr uint32_t kKeyColour = 0xC8C8C8;

// Mouse positions are signed 16-bit halves of lParam: 0xFFFF has to come out as -1, not 65535,
// when the pointer is left of or above the window's origin.
int16_t LowWord(int32_t v) {
    return int16_t(uint32_t(v) & 0xFFFF);
}
// Also reads the wheel's turn, which is negative for a notch down, so the sign has to survive.
int16_t HighWord(int32_t v) {
    return int16_t(uint32_t(v) >> 16);
}

// One setting: the choices it steps through (as the preferences file writes
// them) and where it reads and writes its value.
enum class Setting {
    TextSpeed,
    SkipFactor,
    AutoDelay,
    SkipUnseen,
    SkipAfterChoices,
    Volume,
    Mute,
    ScaleMode,
    Filter,
    FullScreen,
    Language
};
// The order of the rows on the panel: row i is kSettings[i]. A row number at or past its size
// belongs to the key list below and is not a setting. A new setting needs an entry here and a case
// in LabelOf, Change and ValueOf.
constexpr std::array kSettings = {
    Setting::TextSpeed,        Setting::SkipFactor, Setting::AutoDelay, Setting::SkipUnseen,
    Setting::SkipAfterChoices, Setting::Volume,     Setting::Mute,      Setting::ScaleMode,
    Setting::Filter,           Setting::FullScreen, Setting::Language};

constexpr std::array<long, 7> kSkipFactors = {1, 2, 4, 8, 16, 32, 64};
constexpr std::array<long, 8> kAutoBases = {400, 800, 1200, 1600, 2000, 3000, 4000, 6000};
// The names go into the preferences file and are looked up in SettingChoiceText; one missing from
// that table would be shown untranslated.
constexpr std::array<std::string_view, 3> kScaleModes = {"fit", "integer", "stretch"};
constexpr std::array<std::string_view, 2> kFilters = {"nearest", "smooth"};
constexpr std::array<UiLanguage, 3> kLanguages = {UiLanguage::English, UiLanguage::Japanese,
                                                  UiLanguage::Chinese};

constexpr uint32_t kVolumeStep = 10;

UiText LabelOf(Setting s) {
    switch (s) {
        case Setting::TextSpeed:
            return UiText::SettingTextSpeed;
        case Setting::SkipAfterChoices:
            return UiText::SettingSkipAfterChoices;
        case Setting::Volume:
            return UiText::SettingVolume;
        case Setting::Mute:
            return UiText::SettingMute;
        case Setting::SkipFactor:
            return UiText::SettingSkipFactor;
        case Setting::AutoDelay:
            return UiText::SettingAutoDelay;
        case Setting::SkipUnseen:
            return UiText::SettingSkipUnseen;
        case Setting::ScaleMode:
            return UiText::SettingScaleMode;
        case Setting::Filter:
            return UiText::SettingFilter;
        case Setting::FullScreen:
            return UiText::SettingFullScreen;
        case Setting::Language:
            // Language leaves the switch for the return below it, which also gives the function a
            // value on every path.
            break;
    }
    return UiText::SettingLanguage;
}

// The next (or previous) of `choices` after `current`; the first when
// `current` is none of them.
template <typename T, size_t N>
T Step(const std::array<T, N>& choices, const T& current, int by) {
    auto at = std::find(choices.begin(), choices.end(), current);
    if (at == choices.end()) return choices[0];
    const int i = int(at - choices.begin());
    // The remainder of a negative number is negative in C++, so N is added before the second one.
    // With 3 choices, a step back from index 0 gives -1, then 2, the last choice; a step on from 2
    // gives 0.
    return choices[size_t(((i + by) % int(N) + int(N)) % int(N))];
}
template <size_t N>
std::string_view StepName(const std::array<std::string_view, N>& choices, std::string_view current,
                          int by) {
    // The parameter types turn a std::string argument into a view first; Step alone would deduce
    // two different types for T and not compile.
    return Step(choices, current, by);
}

// The volume a step up or down, on the multiples of kVolumeStep (a volume
// between two, given on the command line, goes to the next one); it stops at
// 0 and 100 rather than going round.
uint32_t StepVolume(uint32_t percent, int by) {
    // A value above 100 counts as 100. Going up, 45 gives (4 + 1) * 10 = 50, and 100 would give
    // 110 but is held at 100.
    const uint32_t v = std::min<uint32_t>(percent, 100);
    if (by > 0) return std::min<uint32_t>(100, (v / kVolumeStep + 1) * kVolumeStep);
    // Rounded up, so that a volume between two multiples goes down to the nearest one below: 45
    // gives 5, then 40, while 50 also gives 5 and goes a whole step to 40. Zero is caught before
    // the subtraction, which would wrap round in an unsigned number.
    const uint32_t below = (v + kVolumeStep - 1) / kVolumeStep;
    return below == 0 ? 0 : (below - 1) * kVolumeStep;
}

// Each language is written in its own script whatever the interface language is, so a player can
// recognise it while the panel speaks another one.
std::string LanguageLabel(UiLanguage l) {
    switch (l) {
        case UiLanguage::Japanese:
            return "\u65e5\u672c\u8a9e";  // 日本語
        case UiLanguage::Chinese:
            return "\u4e2d\u6587";  // 中文
        case UiLanguage::English:
            break;
    }
    return "English";
}

// With a window, the mode it is in (Alt+Enter may have changed it); without
// one, the value the panel keeps.
bool ShownFullScreen(Machine& m) {
    const SettingsHooks& hooks = App(m).settings;
    return hooks.applyDisplay ? IsFullScreen(m) : hooks.display.fullScreen;
}

class SettingsPanel final : public OverlayPanel {
public:
    explicit SettingsPanel(Machine& m) {
        // The rows are made first, so that there is a row 0 to select.
        List(m);
        list_.Select(0);
    }

    void Draw(Machine& m, Bitmap& picture) override {
        list_.Draw(m, picture);
        // The notice of the last change takes the key line's place for its
        // few seconds (marks are off under a panel, so the panel draws it).
        noticeDrawn_ = NoticeShown(m);
        if (noticeDrawn_)
            DrawNotice(m, picture, noticeFonts_);
        else
            list_.DrawKeysLine(m, picture, keys_, kKeyColour);
    }

    // The notice's few seconds ran out: the panel is drawn again without it.
    Answer BeforeFrame(Machine& m) override {
        return noticeDrawn_ && !NoticeShown(m) ? Answer::Redraw : Answer::Kept;
    }

    Answer Take(Machine& m, const WindowMessage& msg) override {
        switch (msg.message) {
            case win32::WM_KEYDOWN:
                switch (msg.wParam & 0xFF) {
                    case win32::VK_ESCAPE:
                        return Answer::Close;
                    case win32::VK_UP:
                        return SelectBy(-1);
                    case win32::VK_DOWN:
                        return SelectBy(1);
                    case win32::VK_LEFT:
                        return Change(m, -1);
                    case win32::VK_RIGHT:
                    case win32::VK_RETURN:
                    case win32::VK_SPACE:
                        return Change(m, 1);
                    case win32::VK_PRIOR:
                        // A page is one band less than is shown, so that one stays in view as a
                        // guide: with 6 shown it moves 5. At least 1 is kept, or a list showing a
                        // single band would never move.
                        return Moved(list_.ScrollBy(-std::max(list_.BandsShown() - 1, 1)));
                    case win32::VK_NEXT:
                        return Moved(list_.ScrollBy(std::max(list_.BandsShown() - 1, 1)));
                    default:
                        return Answer::Kept;
                }
            case win32::WM_MOUSEWHEEL:
                // A notch up is the next choice, down the previous one.
                return Change(m, HighWord(int32_t(msg.wParam)) > 0 ? 1 : -1);
            case win32::WM_MOUSEMOVE: {
                const int row = list_.RowAt(LowWord(msg.lParam), HighWord(msg.lParam));
                // The key list's rows cannot be selected, and moving within the selected row costs
                // no redraw.
                if (row < 0 || row >= int(kSettings.size()) || row == list_.Selected())
                    return Answer::Kept;
                list_.Select(row);
                return Answer::Redraw;
            }
            case win32::WM_LBUTTONDOWN: {
                const int row = list_.RowAt(LowWord(msg.lParam), HighWord(msg.lParam));
                if (row < 0 || row >= int(kSettings.size())) return Answer::Kept;
                list_.Select(row);
                return Change(m, 1);
            }
            case win32::WM_RBUTTONDOWN:
            // A quick second right press can arrive as a double click instead of a button-down,
            // and closes the panel just the same.
            case win32::WM_RBUTTONDBLCLK:
                return Answer::Close;
            case win32::WM_SYSKEYDOWN:
                // The key that opens the panel closes it too. Repeats are ignored, or holding the
                // key down would close the panel it had just opened.
                return IsAltKey(msg, kSettingsKey) && !IsKeyRepeat(msg) ? Answer::Close
                                                                        : Answer::Kept;
            default:
                return Answer::Kept;
        }
    }

private:
    static Answer Moved(bool moved) { return moved ? Answer::Redraw : Answer::Kept; }

    Answer SelectBy(int step) {
        // Stops at the first and last setting instead of going round, and so keeps the selection
        // off the key list, which is reached by scrolling.
        const int to = std::clamp(list_.Selected() + step, 0, int(kSettings.size()) - 1);
        if (to == list_.Selected()) return Answer::Kept;
        list_.Select(to);
        return Answer::Redraw;
    }

    // The selected setting a step on: in effect at once, and into the
    // preferences file at once (this game's section).
    Answer Change(Machine& m, int by) {
        const int i = list_.Selected();
        // Guards the index into kSettings below.
        if (i < 0 || i >= int(kSettings.size())) return Answer::Kept;
        AssistSettings& a = App(m).assists.settings;
        SettingsHooks& hooks = App(m).settings;
        // May be null: the change then holds for this run and nothing is written.
        Preferences* prefs = hooks.prefs;
        bool display = false;
        switch (kSettings[size_t(i)]) {
            case Setting::TextSpeed:
                // The reading assists need no call to take a change over: PaceFrame reads these
                // settings again at the start of the next frame.
                a.textSpeedPercent = Step(kTextSpeeds, a.textSpeedPercent, by);
                if (prefs) prefs->Set("text-speed", TextSpeedName(a.textSpeedPercent));
                break;
            case Setting::SkipAfterChoices:
                a.skipAfterChoices = !a.skipAfterChoices;
                if (prefs) prefs->SetBool("skip-after-choices", a.skipAfterChoices);
                break;
            case Setting::Volume:
                hooks.sound.volumePercent = StepVolume(hooks.sound.volumePercent, by);
                if (prefs) prefs->SetInt("volume", long(hooks.sound.volumePercent));
                ApplyPlayerSound(m);
                break;
            case Setting::Mute:
                hooks.sound.mute = !hooks.sound.mute;
                if (prefs) prefs->SetBool("mute", hooks.sound.mute);
                ApplyPlayerSound(m);
                break;
            case Setting::SkipFactor:
                // The casts make both arguments long, as Step needs one type for the two. A factor
                // outside the list, such as 5 from the command line, goes to the first choice, 1,
                // in either direction.
                a.fastForwardFactor = uint32_t(Step(kSkipFactors, long(a.fastForwardFactor), by));
                if (prefs) prefs->SetInt("skip-factor", long(a.fastForwardFactor));
                break;
            case Setting::AutoDelay:
                a.autoBaseMs = uint32_t(Step(kAutoBases, long(a.autoBaseMs), by));
                if (prefs)
                    prefs->SetPair("auto-delay", long(a.autoBaseMs), ',',
                                   long(a.autoPerCharacterMs));
                break;
            case Setting::SkipUnseen:
                a.skipUnseen = !a.skipUnseen;
                if (prefs) prefs->SetBool("skip-unseen", a.skipUnseen);
                break;
            case Setting::ScaleMode:
                hooks.display.scaleMode = StepName(kScaleModes, hooks.display.scaleMode, by);
                if (prefs) prefs->Set("scale-mode", hooks.display.scaleMode);
                display = true;
                break;
            case Setting::Filter:
                hooks.display.filter = StepName(kFilters, hooks.display.filter, by);
                if (prefs) prefs->Set("filter", hooks.display.filter);
                display = true;
                break;
            case Setting::FullScreen:
                // Starts from the mode the window is really in. If Alt+Enter made it full screen
                // while the kept value still says false, flipping the kept value would ask for
                // full screen again and change nothing.
                hooks.display.fullScreen = !ShownFullScreen(m);
                if (prefs) prefs->SetBool("fullscreen", hooks.display.fullScreen);
                display = true;
                break;
            case Setting::Language:
                // Set before the notice and the rows are made below, so both already come out in
                // the new language.
                App(m).uiLanguage = Step(kLanguages, App(m).uiLanguage, by);
                // The player's language, not the game's: every game and the
                // library speak it from now on.
                if (prefs) prefs->SetForEveryGame("ui-language", UiLanguageName(App(m).uiLanguage));
                break;
        }
        if (prefs) prefs->Save();
        // Has to come before the notice and List: with a window, the full-screen value they show
        // is asked from the window itself, and would still be the old one.
        if (display && hooks.applyDisplay) hooks.applyDisplay(hooks.display);
        const Setting changed = kSettings[size_t(i)];
        ShowNotice(m, UiFormat(App(m).uiLanguage, UiText::NoticeSettingChanged,
                               {UiFormat(App(m).uiLanguage, LabelOf(changed)) + ": " +
                                ValueOf(m, changed)}));
        // All rows are built anew, since a change of language alters every label and not just the
        // changed row. The selection is then put back on the same setting.
        List(m);
        list_.Select(i);
        return Answer::Redraw;
    }

    std::string Bytes(Machine& m, const std::string& utf8) const {
        // The interface texts are UTF-8, while the rows are given text in the platform's code
        // page.
        return FromUtf8(utf8, m.platform.codepage);
    }

    std::string ValueOf(Machine& m, Setting s) const {
        const UiLanguage l = App(m).uiLanguage;
        const AssistSettings& a = App(m).assists.settings;
        const DisplaySettings& d = App(m).settings.display;
        auto yesNo = [&](bool on) {
            return UiFormat(l, on ? UiText::SettingOn : UiText::SettingOff);
        };
        switch (s) {
            case Setting::TextSpeed:
                // Zero stands for an instant reveal, so it gets a word instead of a speed with an
                // "x".
                return a.textSpeedPercent == 0 ? UiFormat(l, UiText::SettingTextInstant)
                                               : TextSpeedName(a.textSpeedPercent) + "x";
            case Setting::SkipAfterChoices:
                return yesNo(a.skipAfterChoices);
            case Setting::Volume:
                return std::to_string(App(m).settings.sound.volumePercent) + "%";
            case Setting::Mute:
                return yesNo(App(m).settings.sound.mute);
            case Setting::SkipFactor:
                return std::to_string(a.fastForwardFactor) + "x";
            case Setting::AutoDelay:
                return UiFormat(
                    l, UiText::SettingAutoDelayValue,
                    {std::to_string(a.autoBaseMs), std::to_string(a.autoPerCharacterMs)});
            case Setting::SkipUnseen:
                return yesNo(a.skipUnseen);
            case Setting::ScaleMode:
                return SettingChoiceText(l, d.scaleMode);
            case Setting::Filter:
                return SettingChoiceText(l, d.filter);
            case Setting::FullScreen:
                return yesNo(ShownFullScreen(m));
            case Setting::Language:
                break;
        }
        // Reached for Language: the value shown is the interface language itself.
        return LanguageLabel(l);
    }

    void List(Machine& m) {
        const UiLanguage l = App(m).uiLanguage;
        // Without a font the key line and the footer stay as they were; the rows are still built.
        if (PanelFont* font = list_.Font(m)) {
            keys_ = FromUtf8(UiFormat(l, UiText::SettingsKeys), font->codepage);
            // Sets aside the strip at the bottom where Draw puts the key line or the notice: the
            // font's height and 6 more, so 26 for a font 20 high.
            list_.SetFooter(font->metrics.height + 6);
        }
        std::vector<PanelRow> rows;
        // Goes first and in the order of kSettings, because Change and the mouse handling use the
        // row number as an index into it.
        for (Setting s : kSettings) {
            PanelRow row;
            row.lines.push_back(
                {Bytes(m, UiFormat(l, LabelOf(s)) + ": " + ValueOf(m, s)), 0, kValueColour});
            rows.push_back(std::move(row));
        }
        // The engine's keys below the settings, for reading (Page Down).
        PanelRow title;
        title.lines.push_back({Bytes(m, UiFormat(l, UiText::SettingsKeyList)), 0, kLabelColour});
        rows.push_back(std::move(title));
        for (const Hotkey& h : kHotkeys) {
            PanelRow row;
            row.lines.push_back({std::string(h.keys), 0, kLabelColour});
            row.lines.push_back({std::string(h.action), 0, kKeyColour});
            rows.push_back(std::move(row));
        }
        list_.SetRows(std::move(rows));
        // Done after SetRows, so the layout is worked out for the new rows, at the size of the
        // picture in slot 0.
        if (Bitmap* screen = Gfx(m).SlotBitmap(0)) list_.Layout(m, screen->width, screen->height);
    }

    PanelRowList list_;
    // The key line in the panel font's code page, made by List and reused at each drawing.
    std::string keys_;
    PanelFonts noticeFonts_;
    bool noticeDrawn_ = false;
};

}  // namespace

bool OpenSettingsPanel(Machine& m) {
    // Without a picture in slot 0 there is nothing to lay the panel out on, so none is opened.
    if (!Gfx(m).SlotBitmap(0)) return false;
    // The panel is handed over with its ownership; nothing here keeps a pointer to it.
    OpenPanel(m, std::make_unique<SettingsPanel>(m));
    return true;
}

bool SettingsKeysTake(Machine& m, const WindowMessage& msg) {
    if (!IsAltKey(msg, kSettingsKey)) return false;
    // A repeat opens nothing but still counts as taken, and so does a press for which no panel
    // could be opened: the result tells whose key it was, not whether the panel is there.
    if (!IsKeyRepeat(msg)) OpenSettingsPanel(m);
    return true;
}
