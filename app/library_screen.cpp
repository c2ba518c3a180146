/*
 * Runs the library window as two lists that share one set of keys: the games, or the folder
 * browser while browser_ holds one. Take turns a window message into a row move or a call to
 * Activate, Back, Forget or ChooseFolder, and the Action returned tells the caller whether to
 * redraw, play or quit. Both lists share first_, the top row shown, so a change of list or
 * selection has to bring it back into range, mostly through Scroll. Draw paints from the same
 * state, with LibraryFonts choosing and keeping a font for each code page and height.
 */
#include "app/library_screen.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "app/game_check.h"
#include "app/game_check_texts.h"
#include "app/player/engine_keys.h"
#include "platform/codepage_bytes.h"
#include "platform/gamepad.h"
#include "platform/shared/codepage.h"
#include "platform/shared/system_clock.h"
#include "platform/win32_ids.h"

namespace fs = std::filesystem;

namespace {

constexpr int kMargin = 24;
constexpr int kLineHeight = 16, kTitleHeight = 22;
constexpr uint32_t kTitleColour = 0xFFFFFF, kTextColour = 0xE8E8E8, kDimColour = 0x9AA4B0,
                   kKeyColour = 0xB8C4D0, kProblemColour = 0xFF8080, kDoneColour = 0x90E090,
                   kSelectColour = 0x4A78C0, kAddColour = 0xF0D080;
// Smaller than the 160 x 120 that the loaded pictures are fitted into, but of the same 4:3 shape;
// DrawGames scales them once more.
constexpr int kPictureW = 96, kPictureH = 72;

// Tests by a round trip: a character the code page lacks does not come back the same, so the texts
// differ.
bool Holds(std::string_view utf8, int codepage) {
    return ToUtf8(FromUtf8(utf8, codepage), codepage) == utf8;
}

// "2027-01-05 14:03" in the machine's local time.
std::string When(long long seconds) {
    LocalTime t = SystemLocalTimeOf(int64_t(seconds));
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", t.year, t.month, t.day, t.hour,
                  t.minute);
    return text;
}

int PointX(const WindowMessage& msg) {
    // The low 16 bits are signed: 0xFFFF is -1, a point left of the window, and not 65535. PointY
    // reads the high half the same way.
    return int(int16_t(uint32_t(msg.lParam) & 0xFFFF));
}
int PointY(const WindowMessage& msg) {
    return int(int16_t(uint32_t(msg.lParam) >> 16));
}

// The text's first line cut to `width` pixels (the rest is left out).
std::string FirstLine(PanelFont& font, const std::string& bytes, int width) {
    std::vector<std::string> lines = WrapPanelText(font, bytes, width);
    // Wrapping may give no lines at all, and front() needs one.
    return lines.empty() ? std::string() : lines.front();
}

// A path too wide for `width` pixels: its end, after "...".
std::string FitEnd(PanelFont& font, const std::string& bytes, int width) {
    if (!font.font || font.font->TextExtent(bytes) <= width) return bytes;
    // Drops whole characters from the start until the rest fits. Stepping by CharacterLength keeps
    // a two-byte character from being cut in half, which would garble the text after the dots.
    for (size_t at = 0; at < bytes.size();) {
        at += CharacterLength(bytes, at, font.codepage);
        const std::string cut = "..." + bytes.substr(at);
        if (font.font->TextExtent(cut) <= width) return cut;
    }
    // Reached when not even the dots fit, as when a long label has left the path no width; they
    // are returned all the same.
    return "...";
}

// A label and a path on one line, the path cut at its start to fit.
int DrawPathLine(Bitmap& picture, LibraryFonts& fonts, const std::string& label,
                 const std::string& path, int x, int y, int width, uint32_t colour, int height) {
    // One font is chosen for both texts together, so the label is measured in the font that draws
    // the path. A path that needs another code page takes the label with it.
    PanelFont* font = fonts.For(label + path, height);
    if (!font) return height;
    const std::string head = FromUtf8(label, font->codepage);
    // The path gets what the label leaves: with a width of 400 and a label of 90, it is cut to
    // 310.
    const int used = font->font ? font->font->TextExtent(head) : 0;
    DrawPanelText(picture, *font,
                  head + FitEnd(*font, FromUtf8(path, font->codepage), width - used), x, y, colour);
    return std::max(height, font->metrics.height);
}

// One line of UTF-8 at (x, y), in the font that holds it; the height used.
int DrawLine(Bitmap& picture, LibraryFonts& fonts, const std::string& utf8, int x, int y, int width,
             uint32_t colour, int height = kLineHeight) {
    PanelFont* font = fonts.For(utf8, height);
    // Without a font nothing is drawn, but the height still counts, so callers that add it to
    // their y keep the lines below in place.
    if (!font) return height;
    DrawPanelText(picture, *font, FirstLine(*font, FromUtf8(utf8, font->codepage), width), x, y,
                  colour);
    return std::max(height, font->metrics.height);
}

// Wrapped UTF-8 from (x, y) down, at most `maxLines` lines.
void DrawWrapped(Bitmap& picture, LibraryFonts& fonts, const std::string& utf8, int x, int y,
                 int width, uint32_t colour, int maxLines) {
    PanelFont* font = fonts.For(utf8, kLineHeight);
    if (!font) return;
    std::vector<std::string> lines = WrapPanelText(*font, FromUtf8(utf8, font->codepage), width);
    // Lines past `maxLines` are dropped without a mark. With a font 16 high the lines are 18
    // apart, so the third starts at y + 36.
    for (int i = 0; i < int(lines.size()) && i < maxLines; ++i)
        DrawPanelText(picture, *font, lines[size_t(i)], x, y + i * (font->metrics.height + 2),
                      colour);
}

LibraryScreen::Action Kind(LibraryScreen::Action::Kind kind) {
    LibraryScreen::Action a;
    a.kind = kind;
    return a;
}

}  // namespace

PanelFont* LibraryFonts::Realize(int codepage, int height) {
    // A failed attempt is found here as well, as an entry with a null font, so a font that cannot
    // be had is asked for once and not at every drawing.
    for (Made& m : made_)
        if (m.codepage == codepage && m.height == height) return m.font.get();
    Made made{codepage, height, nullptr};
    if (fonts_) {
        FontRequest request;
        request.height = height;
        request.charset = codepage == 932 ? kShiftJisCharSet : codepage == 936 ? kGb2312CharSet : 0;
        auto font = std::make_unique<PanelFont>();
        font->font = fonts_->Realize(request);
        if (font->font) {
            font->metrics = font->font->Metrics();
            font->codepage = codepage;
            // A font that reports no height is treated as missing, since line spacing is worked
            // out from it.
            if (font->metrics.height > 0) made.font = std::move(font);
        }
    }
    made_.push_back(std::move(made));
    // The font lives behind a smart pointer, so the address handed out stays good when made_
    // grows.
    return made_.back().font.get();
}

PanelFont* LibraryFonts::For(std::string_view utf8, int height) {
    // The interface language's own code page, as its boxes have.
    const int own = UiBoxCodepage(language_);
    // The interface's code page wins whenever it holds the text. Otherwise 932 is tried before
    // 936, and text that neither holds stays with the interface's own.
    int chosen = own;
    if (!Holds(utf8, own))
        for (int cp : {932, 936})
            if (cp != own && Holds(utf8, cp)) {
                chosen = cp;
                break;
            }
    PanelFont* f = Realize(chosen, height);
    // The font returned may have another code page than the one chosen. Callers must therefore
    // convert their text by the font's own `codepage`, as the drawing helpers above do.
    return f ? f : Realize(own, height);
}

LibraryScreen::LibraryScreen(Sources sources, UiLanguage language)
    : sources_(std::move(sources)), language_(language) {
    Reload();
}

void LibraryScreen::Reload() {
    games_ =
        LoadLibraryGames(sources_.dataRoot, sources_.screenshotFolder, sources_.screenshotPrefixOf);
    // The upper limit is size() and not size() - 1, because the row after the last game adds a
    // folder. With three games and the last one forgotten, selected_ stays 2 and now means that
    // row.
    selected_ = std::clamp(selected_, 0, int(games_.size()));
    Scroll();
}

void LibraryScreen::SetMessage(std::string utf8, bool problem) {
    message_ = std::move(utf8);
    problem_ = problem;
}

int LibraryScreen::RowCount() const {
    // Each list has one row beyond its entries. In the browser it is row 0, so entry i is at row i
    // + 1; among the games it comes last.
    return browser_ ? 1 + int(browser_->Entries().size()) : int(games_.size()) + 1;
}

int LibraryScreen::RowAt(int x, int y) const {
    if (x < kMargin || x >= kWidth - kMargin || y < kTop || y >= kTop + RowsShown() * RowHeight())
        return -1;
    const int row = first_ + (y - kTop) / RowHeight();
    // Fewer rows than fit leave blank space below them, and a click there hits nothing.
    return row < RowCount() ? row : -1;
}

// Moves the view no further than needed to show the selected row. With 5 rows shown from 0 and row
// 7 selected, first_ becomes 3 and rows 3 to 7 are seen.
void LibraryScreen::Scroll() {
    const int shown = std::max(1, RowsShown());
    const int selected = browser_ ? browserRow_ : selected_;
    if (selected < first_) first_ = selected;
    if (selected >= first_ + shown) first_ = selected - shown + 1;
    // Pulls the view back when the list has become shorter or the other list is now shown, so that
    // no blank rows are left while earlier ones are hidden.
    first_ = std::clamp(first_, 0, std::max(0, RowCount() - shown));
}

bool LibraryScreen::SelectRow(int row) {
    // Callers may pass rows beyond either end, such as selected - 1 at the top. RowCount is at
    // least 1, so the range is never empty.
    row = std::clamp(row, 0, RowCount() - 1);
    int& selected = browser_ ? browserRow_ : selected_;
    // False tells Take that nothing changed and no redraw is needed.
    if (row == selected) return false;
    selected = row;
    // The browser keeps a selection of its own, counted without row 0. On row 0 it is left as it
    // was.
    if (browser_ && row > 0) browser_->Select(row - 1);
    Scroll();
    return true;
}

LibraryScreen::Action LibraryScreen::Activate() {
    if (browser_) {
        if (browserRow_ == 0) return ChooseFolder();
        browser_->Select(browserRow_ - 1);
        // Read before entering, because the row belongs to the folder about to be left.
        const bool up = browser_->Entries()[size_t(browserRow_ - 1)].up;
        if (!browser_->EnterSelected()) return {};
        // Coming up, the folder left is selected; going down, the row that
        // adds the folder entered.
        browserRow_ = up ? browser_->Selected() + 1 : 0;
        // Starting from the top, Scroll then moves down just far enough to show the selected row.
        first_ = 0;
        message_.clear();
        Scroll();
        return Kind(Action::Redraw);
    }
    // The row after the last game opens the browser, at the folder where it was last left or, with
    // none remembered, at `browseFrom`.
    if (selected_ >= int(games_.size())) {
        browser_.emplace(lastBrowsed_.empty() ? sources_.browseFrom : lastBrowsed_);
        browserRow_ = 0;
        first_ = 0;
        message_.clear();
        return Kind(Action::Redraw);
    }
    const LibraryGame& g = games_[size_t(selected_)];
    // Starting the game is left to the caller: the Action carries the .ini's path and the title.
    Action play = Kind(Action::Play);
    play.iniPath = g.entry.record.iniPath;
    play.title = g.title;
    return play;
}

LibraryScreen::Action LibraryScreen::Back() {
    // Only the game list quits; in the browser the same key goes back to the list.
    if (!browser_) return Kind(Action::Quit);
    // Taken before the reset, which destroys the browser and its folder name.
    lastBrowsed_ = browser_->Folder();
    browser_.reset();
    message_.clear();
    // selected_ was not touched by moving about in the browser, but first_ was, so the view has to
    // be fitted to the games again.
    Scroll();
    return Kind(Action::Redraw);
}

LibraryScreen::Action LibraryScreen::Forget() {
    // The row that adds a folder has no record to remove.
    if (browser_ || selected_ >= int(games_.size())) return {};
    const LibraryGame& g = games_[size_t(selected_)];
    std::string error;
    if (!ForgetGame(g.entry, error)) {
        SetMessage(UiFormat(language_, UiText::LibraryCannotForget, {g.title, error}), true);
        return Kind(Action::Redraw);
    }
    // The message is put together before Reload, which replaces games_ and would leave `g`
    // referring to a game that is gone.
    SetMessage(UiFormat(language_, UiText::LibraryForgotten, {g.title, g.entry.folder}), false);
    Reload();
    return Kind(Action::Redraw);
}

LibraryScreen::Action LibraryScreen::ChooseFolder() {
    if (!browser_ || !sources_.host) return {};
    const std::string folder = browser_->Folder();
    // Checked here before adding, since this result can be told in the interface's language and
    // also gives the .ini's path that finds the new row below. AddToLibrary can still fail, and
    // its own error text is then shown.
    GameCheck check = CheckGame(folder, *sources_.host);
    if (!check.Ok()) {
        SetMessage(GameProblemLine(language_, check, folder), true);
        return Kind(Action::Redraw);
    }
    std::string added, error;
    if (!AddToLibrary(sources_.dataRoot, folder, *sources_.host, added, error)) {
        SetMessage(UiFormat(language_, UiText::LibraryCannotAdd, {folder, error}), true);
        return Kind(Action::Redraw);
    }
    // The next browsing starts beside the game just added: "/games/demo" leaves "/games".
    lastBrowsed_ = fs::path(folder).parent_path().generic_string();
    // The browser has to go before Reload: while it is there, Scroll and RowCount measure its rows
    // and not the games.
    browser_.reset();
    Reload();
    // The game added is selected, ready to play.
    const std::string ini =
        fs::absolute(check.location.iniPath).lexically_normal().generic_string();
    // Paths are compared as text, so `ini` is made absolute, normal and with '/' to match the
    // record's spelling. With no match the selection stays where Reload left it.
    for (size_t i = 0; i < games_.size(); ++i)
        if (games_[i].entry.record.iniPath == ini) selected_ = int(i);
    Scroll();
    // The selection may still be on the row without a game, and then the .ini's base name serves
    // as the title.
    const std::string title =
        selected_ < int(games_.size()) ? games_[size_t(selected_)].title : check.location.baseName;
    SetMessage(UiFormat(language_, UiText::LibraryAdded, {title}), false);
    return Kind(Action::Redraw);
}

LibraryScreen::Action LibraryScreen::Take(const WindowMessage& msg) {
    const auto moved = [](bool changed) { return Kind(changed ? Action::Redraw : Action::None); };
    const int selected = browser_ ? browserRow_ : selected_;
    switch (msg.message) {
        case win32::WM_KEYDOWN:
            // A key held (or still held from the game that ended) repeats
            // moves only: it never starts, forgets or adds anything.
            if (IsKeyRepeat(msg) && msg.wParam != win32::VK_UP && msg.wParam != win32::VK_DOWN &&
                msg.wParam != win32::VK_PRIOR && msg.wParam != win32::VK_NEXT)
                return {};
            switch (msg.wParam) {
                case win32::VK_UP:
                    return moved(SelectRow(selected - 1));
                case win32::VK_DOWN:
                    return moved(SelectRow(selected + 1));
                case win32::VK_PRIOR:
                    // A page is one row less than is shown, so one row stays in sight: with 6
                    // shown it moves by 5. At least one row is moved even when only one fits.
                    return moved(SelectRow(selected - std::max(1, RowsShown() - 1)));
                case win32::VK_NEXT:
                    return moved(SelectRow(selected + std::max(1, RowsShown() - 1)));
                case win32::VK_HOME:
                    return moved(SelectRow(0));
                case win32::VK_END:
                    return moved(SelectRow(RowCount() - 1));
                case win32::VK_RETURN:
                    return Activate();
                case win32::VK_ESCAPE:
                    return Back();
                case win32::VK_DELETE:
                    return Forget();
                case win32::VK_BACK:
                case win32::VK_LEFT:
                    if (browser_ && browser_->Up()) {
                        // As in Activate, the folder just left is selected; the 1 skips row 0.
                        browserRow_ = browser_->Selected() + 1;
                        first_ = 0;
                        message_.clear();
                        Scroll();
                        return Kind(Action::Redraw);
                    }
                    return {};
                case win32::VK_RIGHT:
                    // Row 0 is left out because Activate would add the folder there, and this key
                    // only moves between folders.
                    return browser_ && browserRow_ > 0 ? Activate() : Action{};
                case 0x20:  // Space: the folder shown is the game's
                    return browser_ ? ChooseFolder() : Action{};
                case 'A':
                case win32::VK_INSERT:
                    if (browser_) return {};
                    // Activate works on the selected row, so selecting the last one first makes it
                    // open the browser.
                    selected_ = int(games_.size());
                    return Activate();
                default:
                    return {};
            }
        case win32::WM_LBUTTONDOWN: {
            const int row = RowAt(PointX(msg), PointY(msg));
            if (row < 0) return {};
            // A click on the selected row opens it; elsewhere it selects.
            if (row == selected) return Activate();
            return moved(SelectRow(row));
        }
        case win32::WM_LBUTTONDBLCLK: {
            const int row = RowAt(PointX(msg), PointY(msg));
            if (row < 0) return {};
            // The result is not needed: the row is opened whether or not this click moved the
            // selection.
            SelectRow(row);
            return Activate();
        }
        case win32::WM_RBUTTONDOWN:
            // Unlike Escape, a right click on the game list does not quit.
            return browser_ ? Back() : Action{};
        case win32::WM_MOUSEWHEEL: {
            // The wheel's distance is signed, 120 to a notch, and positive away from the player:
            // -240 gives -2 and moves two rows down. Less than a full notch gives 0 and moves
            // nothing.
            const int notches = int(int16_t(msg.wParam >> 16)) / 120;
            return moved(notches != 0 && SelectRow(selected - notches));
        }
        default:
            break;
    }
    if (msg.message == kPadButtonDownMessage) {
        switch (PadButton(msg.wParam)) {
            case PadButton::DpadUp:
                return moved(SelectRow(selected - 1));
            case PadButton::DpadDown:
                return moved(SelectRow(selected + 1));
            case PadButton::A:
            case PadButton::Start:
                return Activate();
            case PadButton::B:
                return Back();
            case PadButton::DpadLeft:
                // Passed on as a key press, so pad and keyboard share one path. The lParam of 0
                // carries no mark of a held key, which Take would otherwise ignore here.
                return Take({win32::WM_KEYDOWN, win32::VK_LEFT, 0});
            case PadButton::DpadRight:
                return Take({win32::WM_KEYDOWN, win32::VK_RIGHT, 0});
            case PadButton::Back:
                return browser_ ? ChooseFolder() : Take({win32::WM_KEYDOWN, 'A', 0});
            default:
                return {};
        }
    }
    return {};
}

void LibraryScreen::Draw(Bitmap& picture, LibraryFonts& fonts) {
    // The background goes first, since the boxes and texts after it are laid over what is already
    // there.
    CoverPicture(picture);
    if (browser_)
        DrawBrowser(picture, fonts);
    else
        DrawGames(picture, fonts);
    const int width = kWidth - 2 * kMargin;
    if (!message_.empty())
        DrawWrapped(picture, fonts, message_, kMargin, kBottom + 4, width,
                    problem_ ? kProblemColour : kDoneColour, 3);
    const std::string keys =
        UiFormat(language_, browser_ ? UiText::BrowserKeys : UiText::LibraryKeys);
    DrawLine(picture, fonts, keys, kMargin, kHeight - kMargin, width, kKeyColour);
    // A scroll bar when the rows do not all fit.
    const int shown = RowsShown(), count = RowCount();
    // The bar's thumb covers the same share of its height as the rows shown do of all rows: with
    // 20 rows, 5 shown from row 10 and a height of 400, it runs from 200 to 300.
    if (count > shown) {
        const int h = kBottom - kTop;
        BlendBox(picture, {kWidth - 12, kTop, kWidth - 8, kBottom}, 0xFFFFFF, 40);
        BlendBox(picture,
                 {kWidth - 12, kTop + h * first_ / count, kWidth - 8,
                  kTop + h * std::min(count, first_ + shown) / count},
                 0xFFFFFF, 160);
    }
}

void LibraryScreen::DrawGames(Bitmap& picture, LibraryFonts& fonts) {
    DrawLine(picture, fonts, UiFormat(language_, UiText::LibraryTitle), kMargin, 18,
             kWidth - 2 * kMargin, kTitleColour, kTitleHeight);
    // The last 16 make the text end where the row's box ends, clear of the scroll bar.
    const int textX = kMargin + kPictureW + 14, textW = kWidth - kMargin - textX - 16;
    for (int row = first_; row < RowCount() && row < first_ + RowsShown(); ++row) {
        const int top = kTop + (row - first_) * kGameRowHeight;
        const PictureRect box{kMargin, top, kWidth - kMargin - 16, top + kGameRowHeight - 6};
        if (row == selected_) BlendBox(picture, box, kSelectColour, 120);
        const PictureRect pictureBox{kMargin + 4, top + 4, kMargin + 4 + kPictureW,
                                     top + 4 + kPictureH};
        if (row == int(games_.size())) {
            BlendBox(picture, pictureBox, 0xFFFFFF, 24);
            DrawLine(picture, fonts, "+", pictureBox.left + kPictureW / 2 - 6,
                     top + kPictureH / 2 - 8, 40, kAddColour, kTitleHeight);
            DrawLine(picture, fonts, UiFormat(language_, UiText::LibraryAddFolder), textX, top + 10,
                     textW, kAddColour, kTitleHeight);
            if (games_.empty())
                DrawWrapped(picture, fonts, UiFormat(language_, UiText::LibraryEmpty), textX,
                            top + 40, textW, kDimColour, 2);
            continue;
        }
        const LibraryGame& g = games_[size_t(row)];
        if (g.picture) {
            // Fitted into the box, its aspect kept.
            const double s = std::min(double(kPictureW) / g.picture->width,
                                      double(kPictureH) / g.picture->height);
            // The scale may exceed 1 here, so a small picture is enlarged: 48 x 36 becomes 96 x
            // 72. One of 80 x 120 is scaled by 0.6 to 48 x 72 and centred, with 24 free on each
            // side.
            const int w = std::max(1, int(g.picture->width * s)),
                      h = std::max(1, int(g.picture->height * s));
            const int x = pictureBox.left + (kPictureW - w) / 2,
                      y = pictureBox.top + (kPictureH - h) / 2;
            DrawPanelPicture(picture, *g.picture, {x, y, x + w, y + h});
        } else {
            BlendBox(picture, pictureBox, 0x000000, 90);
        }
        int y = top + 6;
        // Each line moves y by the height really used, so a taller font pushes the later lines
        // down and does not overlap them.
        y += DrawLine(picture, fonts, g.title, textX, y, textW, kTitleColour, kTitleHeight) + 6;
        const std::string when =
            g.entry.record.lastPlayed > 0
                ? UiFormat(language_, UiText::LibraryLastPlayed, {When(g.entry.record.lastPlayed)})
                : UiFormat(language_, UiText::LibraryNeverPlayed);
        y += DrawLine(picture, fonts, when, textX, y, textW, kTextColour) + 4;
        // The .ini's path, cut at its start to fit; "not found: " before it when it is gone.
        std::string label;
        if (!g.entry.found) {
            // The marker byte stands where the path would go, and the text before it becomes the
            // label. The wording stays in the translated text while the path can be cut by itself.
            const std::string missing = UiFormat(language_, UiText::LibraryMissing, {"\x01"});
            label = missing.substr(0, missing.find('\x01'));
        }
        DrawPathLine(picture, fonts, label, g.entry.record.iniPath, textX, y, textW,
                     g.entry.found ? kDimColour : kProblemColour, kLineHeight);
    }
}

void LibraryScreen::DrawBrowser(Bitmap& picture, LibraryFonts& fonts) {
    // "Add a folder: {}" with the folder's path cut at its start to fit.
    const std::string title = UiFormat(language_, UiText::BrowserTitle, {"\x01"});
    // The same marker as in DrawGames: only the text before it is drawn, followed by the path.
    const size_t at = title.find('\x01');
    DrawPathLine(picture, fonts, title.substr(0, at), browser_->Folder(), kMargin, 18,
                 kWidth - 2 * kMargin, kTitleColour, kTitleHeight);
    // 24 is the indent of 8 on the left plus the 16 kept free on the right, so names end with the
    // selection box.
    const int width = kWidth - 2 * kMargin - 24;
    for (int row = first_; row < RowCount() && row < first_ + RowsShown(); ++row) {
        const int top = kTop + (row - first_) * kBrowserRowHeight;
        if (row == browserRow_)
            BlendBox(picture, {kMargin, top, kWidth - kMargin - 16, top + kBrowserRowHeight - 2},
                     kSelectColour, 120);
        if (row == 0) {
            DrawLine(picture, fonts, UiFormat(language_, UiText::BrowserChooseHere), kMargin + 8,
                     top + 3, width, kAddColour);
            continue;
        }
        const FolderBrowser::Entry& e = browser_->Entries()[size_t(row - 1)];
        DrawLine(picture, fonts, e.up ? UiFormat(language_, UiText::BrowserUp) : e.name + "/",
                 kMargin + 8, top + 3, width, e.up ? kDimColour : kTextColour);
    }
    // Draw puts message_ in this same place, so the browser's own error is shown only while there
    // is no message.
    if (!browser_->Error().empty() && message_.empty())
        DrawWrapped(picture, fonts,
                    UiFormat(language_, UiText::BrowserUnreadable, {browser_->Error()}), kMargin,
                    kBottom + 4, kWidth - 2 * kMargin, kProblemColour, 3);
}
