// Group 4: picture-button and choice menus and their wait states.
#include <algorithm>
#include <cstring>
#include <string>

#include "gfx/bitmap_slots.h"
#include "gfx/gfx_state.h"
#include "platform/codepage_bytes.h"
#include "text/font_slots.h"
#include "text/message.h"
#include "text/text_commands.h"

namespace {

// Each task has its own menu, picked by the current task index. Changing m.currentIndex therefore
// changes which menu this returns.
HotspotMenu& Hotspots(Machine& m) {
    return Text(m).hotspots[m.currentIndex];
}
ChoiceMenu& Choices(Machine& m) {
    return Text(m).choices[m.currentIndex];
}

// The run commands check their result operands with this before the wait begins, because the wait
// functions ignore what StoreNumber returns and could not report a bad operand.
bool NamesVariable(Operand op) {
    OperandKind k = KindOf(op);
    return k == kGlobal || k == kTaskVar || k == kStringVar;
}

enum class MenuAction { Track, Select, Cancel };

// The low byte holds a key and the next byte a mouse button, and the key is looked at first.
// 0x020D gives Select although button 2 is there too; 0x0241 has no key known here, so its button
// gives Cancel.
MenuAction ActionOf(uint32_t events) {
    uint8_t key = uint8_t(events);
    if (key == 0x0D) return MenuAction::Select;
    if (key == 0x1B) return MenuAction::Cancel;
    switch ((events >> 8) & 0xFF) {
        case 1:
            return MenuAction::Select;
        case 2:
            return MenuAction::Cancel;
        default:
            return MenuAction::Track;
    }
}

void Pointer(Machine& m, int16_t& x, int16_t& y) {
    m.MousePosition(x, y);
}

enum Picture { kPlain, kMarked, kPlainHover, kMarkedHover };

// The four pictures of a button share one source slot and one size and differ only in their source
// corner, so any of them fully covers the one drawn before.
void DrawHotspotPicture(Machine& m, HotspotMenu& h, int i, Picture picture) {
    const HotspotItem& it = h.items[size_t(i)];
    uint16_t px = it.plainX, py = it.plainY;
    switch (picture) {
        case kPlain:
            break;
        case kMarked:
            px = it.markedX, py = it.markedY;
            break;
        case kPlainHover:
            px = it.plainHoverX, py = it.plainHoverY;
            break;
        case kMarkedHover:
            px = it.markedHoverX, py = it.markedHoverY;
            break;
    }
    CopySlotRect(m, h.displaySlot, it.sourceSlot, it.x, it.y, int16_t(px), int16_t(py), it.width,
                 it.height);
}

// Flag 1 permits the plain picture and flag 2 the marked one. A marked button without flag 2 is
// not drawn at all, even when flag 1 is set; it does not fall back to plain.
void DrawHotspots(Machine& m, HotspotMenu& h) {
    for (int i = 0; i < kMenuItemCount; ++i) {
        if (!(h.definedMask >> i & 1)) continue;
        if (h.toggleMask >> i & 1) {
            if (h.flags & 2) DrawHotspotPicture(m, h, i, kMarked);
        } else if (h.flags & 1) {
            DrawHotspotPicture(m, h, i, kPlain);
        }
    }
}

// The length is bounded by the array, so the view stays inside it even if no zero byte is found.
std::string_view ItemText(const ChoiceItem& item) {
    return std::string_view(item.text.data(), strnlen(item.text.data(), item.text.size()));
}

// `set` picks the colours: 0 normal, 1 chosen, 2 highlighted. They are put on the bitmap before
// the text is drawn, and the task's message pen is moved to the line's start and not put back
// afterwards.
void DrawChoiceLine(Machine& m, ChoiceMenu& c, int i, int set) {
    if (Bitmap* b = Gfx(m).SlotBitmap(c.displaySlot)) {
        b->textColor = c.textColors[size_t(set)];
        b->backColor = c.backColors[size_t(set)];
        b->shadowColor = c.shadowColors[size_t(set)];
    }
    MessageRecord& r = CurrentMessage(m);
    r.penX = c.items[size_t(i)].x;
    r.penY = c.items[size_t(i)].y;
    DrawMessageText(m, c.displaySlot, c.fontSlot, ItemText(c.items[size_t(i)]));
}

// The left and top edges belong to a line, the right and bottom ones do not: with x 10 and right
// 50, pointer columns 10 to 49 hit. Where lines overlap, the lowest index wins.
void TrackChoice(Machine& m, ChoiceMenu& c, int16_t px, int16_t py) {
    uint8_t hit = 255;
    for (int i = 0; i < kMenuItemCount; ++i) {
        const ChoiceItem& it = c.items[size_t(i)];
        if ((c.definedMask >> i & 1) && int16_t(it.x) <= px && px < int16_t(it.right) &&
            int16_t(it.y) <= py && py < int16_t(it.bottom)) {
            hit = uint8_t(i);
            break;
        }
    }
    // The wait calls this on every pass without a select or cancel, so an unchanged hover must
    // return here or the same line would be drawn again and again.
    if (hit == c.current) return;
    if (c.current != 255) DrawChoiceLine(m, c, c.current, 0);
    c.current = hit;
    if (hit != 255) DrawChoiceLine(m, c, hit, 2);
}

// Same search as for the choice lines, but the far edges come from the size: x 100 and width 40
// cover columns 100 to 139.
void TrackHotspot(Machine& m, HotspotMenu& h, int16_t px, int16_t py) {
    uint8_t hit = 255;
    for (int i = 0; i < kMenuItemCount; ++i) {
        const HotspotItem& it = h.items[size_t(i)];
        if ((h.definedMask >> i & 1) && it.x <= px && px < int16_t(it.x + it.width) && it.y <= py &&
            py < int16_t(it.y + it.height)) {
            hit = uint8_t(i);
            break;
        }
    }
    if (hit == h.current) return;
    // Flag 4 turns on the hover picture of unmarked buttons, flag 8 that of marked ones. With
    // either set, the button being left gets its resting picture back. With neither, nothing is
    // drawn, but h.current below must still follow the pointer because a select acts on it.
    if (h.flags & 0x0C) {
        if (h.current != 255)
            DrawHotspotPicture(m, h, h.current, (h.toggleMask >> h.current & 1) ? kMarked : kPlain);
        if (hit != 255) {
            bool marked = h.toggleMask >> hit & 1;
            if (marked && (h.flags & 8)) DrawHotspotPicture(m, h, hit, kMarkedHover);
            if (!marked && (h.flags & 4)) DrawHotspotPicture(m, h, hit, kPlainHover);
        }
    }
    h.current = hit;
}

// The marking part of a select on button i.
void MarkHotspot(Machine& m, HotspotMenu& h, int i) {
    // Flag 0x80 makes a select on a marked button unmark it, provided flag 1 allows the plain
    // picture; otherwise the mark stays. With flags 0x83 and toggleMask 0x0004, selecting button 2
    // gives 0x0000, and selecting it again gives 0x0004.
    uint16_t bit = uint16_t(1u << i);
    if ((h.flags & 0x80) && (h.toggleMask & bit)) {
        if (h.flags & 1) {
            h.toggleMask &= uint16_t(~bit);
            DrawHotspotPicture(m, h, i, kPlain);
        }
    } else if (h.flags & 2) {
        h.toggleMask |= bit;
        DrawHotspotPicture(m, h, i, kMarked);
    }
}

// Only the task's state changes. The menu keeps its items and marks, so results must be stored by
// the caller before or beside this call.
void EndWait(Machine& m) {
    m.Current().state = kRunning;
}

CommandResult SetChoiceColors(Machine& m, int set) {
    ChoiceMenu& c = Choices(m);
    uint32_t colors[3];
    for (uint32_t& color : colors) {
        // Declarators are initialised one after another, so the bytes are taken in script order.
        // The first is the lowest: 0x10, 0x20, 0x30 become 0x302010.
        uint8_t c0 = m.NextByte(), c1 = m.NextByte(), c2 = m.NextByte();
        color = uint32_t(c0) | uint32_t(c1) << 8 | uint32_t(c2) << 16;
    }
    c.textColors[size_t(set)] = colors[0];
    c.backColors[size_t(set)] = colors[1];
    c.shadowColors[size_t(set)] = colors[2];
    return kContinue;
}

}  // namespace

// 0x0400 BeginHotspotMenu
CommandResult BeginHotspotMenu(Machine& m) {
    HotspotMenu& h = Hotspots(m);
    // Bits used here: 1 plain picture, 2 marked picture, 4 plain hover, 8 marked hover, 0x80 a
    // second select unmarks.
    h.flags = m.NextByte();
    h.displaySlot = m.NextByte();
    h.definedMask = 0;
    h.current = 255;
    // The marks are cleared here, so a script's SetHotspotToggles has to come after this command
    // to have effect.
    h.toggleMask = 0;
    return kYield;
}

// 0x0401 DefineHotspot: the pictures come plain, plain hover, marked, marked
// hover. An index past the fifteen buttons is refused (nothing is stored).
CommandResult DefineHotspot(Machine& m) {
    // A negative index turns into a large unsigned number, so the one comparison below refuses it
    // as well.
    uint32_t index = uint32_t(m.NextValue());
    // All operands are read before the index is checked, so that a refused button still leaves the
    // script position at the next command.
    HotspotItem it;
    it.sourceSlot = m.NextByte();
    it.x = int16_t(m.NextHalf());
    it.y = int16_t(m.NextHalf());
    it.plainX = m.NextHalf();
    it.plainY = m.NextHalf();
    it.plainHoverX = m.NextHalf();
    it.plainHoverY = m.NextHalf();
    it.markedX = m.NextHalf();
    it.markedY = m.NextHalf();
    it.markedHoverX = m.NextHalf();
    it.markedHoverY = m.NextHalf();
    it.width = m.NextHalf();
    it.height = m.NextHalf();
    if (index < uint32_t(kMenuItemCount)) {
        HotspotMenu& h = Hotspots(m);
        h.definedMask |= uint16_t(1u << index);
        h.items[index] = it;
    }
    return kYield;
}

// 0x0402 SetHotspotToggles
CommandResult SetHotspotToggles(Machine& m) {
    // The whole mask is replaced. Bits of undefined buttons draw nothing, but they stay in the
    // mask and are stored in the toggle variable when the menu ends.
    Hotspots(m).toggleMask = m.NextHalf();
    return kYield;
}

// 0x040F RunHotspotMenu
CommandResult RunHotspotMenu(Machine& m) {
    HotspotMenu& h = Hotspots(m);
    Operand result = m.NextOperand(), toggle = m.NextOperand();
    if (h.definedMask == 0) return m.Fail(ErrorCode::MenuUndefined);
    if (!NamesVariable(result) || !NamesVariable(toggle)) return m.Fail(ErrorCode::VariableSpec);
    h.resultVariable = result;
    h.toggleVariable = toggle;
    DrawHotspots(m, h);
    m.Current().state = kHotspotWait;
    return kYield;
}

// The menu's lines go to the text hook once, as the player is asked to choose.
static void ReportMenu(Machine& m, const ChoiceMenu& c) {
    TextState& t = Text(m);
    if (!t.textHook) return;
    ReadRecord record;
    record.kind = ReadRecord::kMenu;
    record.task = m.currentIndex;
    record.slot = c.displaySlot;
    record.block = m.Current().block;
    record.offset = m.commandOffset;
    for (size_t i = 0; i < c.items.size(); ++i)
        if (c.definedMask >> i & 1)
            record.items.emplace_back(c.items[i].text.data(),
                                      strnlen(c.items[i].text.data(), c.items[i].text.size()));
    t.textHook(m, record);
}

// 0x0480 BeginChoiceMenu
CommandResult BeginChoiceMenu(Machine& m) {
    // The colour sets are not reset, so a new menu starts with those the task's last menu used.
    ChoiceMenu& c = Choices(m);
    c.displaySlot = m.NextByte();
    c.fontSlot = m.NextByte();
    c.definedMask = 0;
    c.current = 255;
    c.maxRight = c.maxBottom = 0;
    return kContinue;
}

// 0x0481 AddChoice: the line is drawn at once in the normal colours.
CommandResult AddChoice(Machine& m) {
    uint16_t index = m.NextHalf();
    uint16_t x = m.NextHalf(), y = m.NextHalf();
    Operand text = m.NextOperand();
    // Checked only after every operand is read and before anything is stored, since the index is
    // used for the shift and the array below.
    if (index >= kMenuItemCount) return m.Fail(ErrorCode::Parameter);
    ChoiceMenu& c = Choices(m);
    ChoiceItem& item = c.items[index];
    c.definedMask |= uint16_t(1u << index);
    item.x = x;
    item.y = y;
    auto setText = [&](std::string_view s) {
        // A line keeps 255 bytes, cut before a character that would not fit whole.
        size_t n = std::min(s.size(), item.text.size() - 1);
        // Whole characters are counted up to n. If n is 255 and a lead byte stands at offset 254,
        // its pair would end at 256, so the copy stops at 254 bytes.
        size_t i = 0;
        while (i < n) {
            auto b = static_cast<unsigned char>(s[i]);
            size_t len = IsLeadByte(b, m.platform.codepage) ? 2 : 1;
            if (i + len > n) break;
            i += len;
        }
        std::memcpy(item.text.data(), s.data(), i);
        item.text[i] = 0;
    };
    switch (KindOf(text)) {
        case kStringVar:
            // When the variable is not found the line keeps its old text, as with an invalid
            // operand.
            if (StringVariable* s = m.StringVar(text)) setText(s->View());
            break;
        case kImmediate:
        case kGlobal:
        case kTaskVar:
            setText(DecimalText(m.ReadValue(text)));
            break;
        default:
            break;  // an invalid operand keeps the old text
    }
    if (Bitmap* b = Gfx(m).SlotBitmap(c.displaySlot)) {
        b->textColor = c.textColors[0];
        b->backColor = c.backColors[0];
        b->shadowColor = c.shadowColors[0];
    }
    MessageRecord& r = CurrentMessage(m);
    r.penX = x;
    r.penY = y;
    DrawMessageText(m, c.displaySlot, c.fontSlot, ItemText(item));
    // The pen's x after drawing is the line's right edge, so it is taken before NewTextLine gets
    // to work on the pen.
    item.right = r.penX;
    NewTextLine(m, c.displaySlot);
    item.bottom = uint16_t(r.penY + GetFontBoxHeight(m, c.fontSlot));
    // The extent only grows until the next BeginChoiceMenu: lines ending at 120 and then 90 leave
    // 120, and redefining a line with shorter text does not shrink it.
    c.maxRight = std::max(c.maxRight, item.right);
    c.maxBottom = std::max(c.maxBottom, item.bottom);
    return kContinue;
}

// 0x0483 GetChoiceExtent
CommandResult GetChoiceExtent(Machine& m) {
    ChoiceMenu& c = Choices(m);
    Operand right = m.NextOperand(), bottom = m.NextOperand();
    // The first value is stored before the second operand is tried, so a failure on `bottom`
    // leaves `right` already written. Both are 0 while the menu has no lines.
    if (!m.StoreNumber(right, c.maxRight)) return m.Fail(ErrorCode::VariableSpec);
    if (!m.StoreNumber(bottom, c.maxBottom)) return m.Fail(ErrorCode::VariableSpec);
    return kContinue;
}

// 0x0484 SetChoiceNormalColors
CommandResult SetChoiceNormalColors(Machine& m) {
    // AddChoice draws with this set, so a later change shows only when a line is next drawn in it,
    // for instance when the pointer leaves that line.
    return SetChoiceColors(m, 0);
}
// 0x0485 SetChoiceHighlightColors
CommandResult SetChoiceHighlightColors(Machine& m) {
    return SetChoiceColors(m, 2);
}
// 0x0486 SetChoiceChosenColors
CommandResult SetChoiceChosenColors(Machine& m) {
    return SetChoiceColors(m, 1);
}

// 0x048F RunChoiceMenu: the lines are on screen already.
CommandResult RunChoiceMenu(Machine& m) {
    ChoiceMenu& c = Choices(m);
    Operand result = m.NextOperand();
    // No line counts as hovered at the start, so the first tracking pass highlights the one
    // already under the pointer.
    c.current = 255;
    if (!NamesVariable(result)) return m.Fail(ErrorCode::VariableSpec);
    if (c.definedMask == 0) return m.Fail(ErrorCode::MenuUndefined);
    c.resultVariable = result;
    ReportMenu(m, c);
    m.Current().state = kChoiceWait;
    return kYield;
}

// 0x04A0 RunMenuPair
CommandResult RunMenuPair(Machine& m) {
    HotspotMenu& h = Hotspots(m);
    ChoiceMenu& c = Choices(m);
    Operand hotResult = m.NextOperand(), toggle = m.NextOperand(), choiceResult = m.NextOperand();
    // One of the two menus may be empty; its zero mask keeps the pointer from ever hitting it. All
    // three result variables are required even then.
    if (h.definedMask == 0 && c.definedMask == 0) return m.Fail(ErrorCode::MenuUndefined);
    if (!NamesVariable(hotResult) || !NamesVariable(toggle) || !NamesVariable(choiceResult))
        return m.Fail(ErrorCode::VariableSpec);
    h.resultVariable = hotResult;
    h.toggleVariable = toggle;
    c.resultVariable = choiceResult;
    if (c.definedMask) ReportMenu(m, c);
    DrawHotspots(m, h);
    m.Current().state = kMenuPairWait;
    return kYield;
}

// 0x04A1 ReleaseMenuPairWait: ends another task's menu pair with a result.
CommandResult ReleaseMenuPairWait(Machine& m) {
    // Only the low 16 bits name the task, so 0x10003 means task 3. The range check comes before
    // the number is used as an index.
    uint32_t task = uint32_t(m.NextValue()) & 0xFFFF;
    int32_t result = m.NextValue();
    if (task >= uint32_t(kTaskCount) || m.tasks[task].state != kMenuPairWait) return kYield;
    // The assignments are the target task's: its task variables, its menus.
    uint8_t saved = m.currentIndex;
    uint32_t savedBit = m.currentBit;
    m.currentIndex = uint8_t(task);
    m.currentBit = 1u << task;
    m.StoreNumber(Text(m).choices[task].resultVariable, result);
    m.StoreNumber(Text(m).hotspots[task].resultVariable, result);
    m.tasks[task].state = kRunning;
    // Without this the calling task would go on with the other task's variables and menus.
    m.currentIndex = saved;
    m.currentBit = savedBit;
    return kContinue;
}

// The chosen line, for the backlog.
static void ReportChoice(Machine& m, const ChoiceMenu& c, uint8_t chosen) {
    TextState& t = Text(m);
    // The bound also turns away 255, the value for no line, before it can be used as an index.
    if (!t.choiceChosen || chosen >= c.items.size()) return;
    const auto& text = c.items[chosen].text;
    t.choiceChosen(m, m.currentIndex, c.fontSlot,
                   std::string_view(text.data(), strnlen(text.data(), text.size())));
}

void HotspotWait(Machine& m) {
    // Only input moves a menu on: the pointer's hover, a click, a key.
    m.WakeOnInput();
    AnswerWaited(m);
    HotspotMenu& h = Hotspots(m);
    switch (ActionOf(m.frameEvents)) {
        case MenuAction::Track: {
            int16_t px, py;
            Pointer(m, px, py);
            TrackHotspot(m, h, px, py);
            break;
        }
        case MenuAction::Select:
            // A select uses the button found by an earlier tracking pass; the pointer is not
            // looked up again here. With none hovered, the wait simply goes on.
            if (h.current == 255) break;
            // Marking comes first, so that the toggle variable stored below includes the button
            // just selected.
            MarkHotspot(m, h, h.current);
            m.StoreNumber(h.resultVariable, h.current);
            m.StoreNumber(h.toggleVariable, h.toggleMask);
            EndWait(m);
            break;
        case MenuAction::Cancel:
            // 255 lies outside the button numbers, so a script can tell a cancel from a selection.
            // The marks are stored on a cancel too.
            m.StoreNumber(h.resultVariable, 255);
            m.StoreNumber(h.toggleVariable, h.toggleMask);
            EndWait(m);
            break;
    }
}

void ChoiceWait(Machine& m) {
    // Only input moves a menu on: the pointer's hover, a click, a key.
    m.WakeOnInput();
    AnswerWaited(m);
    ChoiceMenu& c = Choices(m);
    switch (ActionOf(m.frameEvents)) {
        case MenuAction::Track: {
            int16_t px, py;
            Pointer(m, px, py);
            TrackChoice(m, c, px, py);
            break;
        }
        case MenuAction::Select: {
            if (c.current == 255) break;
            uint8_t chosen = c.current;
            m.StoreNumber(c.resultVariable, chosen);
            // The line is left in the chosen colours, as nothing here draws it back to normal.
            DrawChoiceLine(m, c, chosen, 1);
            ReportChoice(m, c, chosen);
            EndWait(m);
            break;
        }
        case MenuAction::Cancel:
            m.StoreNumber(c.resultVariable, 255);
            EndWait(m);
            break;
    }
}

void MenuPairWait(Machine& m) {
    // Only input moves a menu on: the pointer's hover, a click, a key.
    m.WakeOnInput();
    AnswerWaited(m);
    HotspotMenu& h = Hotspots(m);
    ChoiceMenu& c = Choices(m);
    switch (ActionOf(m.frameEvents)) {
        case MenuAction::Track: {
            int16_t px, py;
            Pointer(m, px, py);
            // Both menus are tracked on each pass, so a line and a button that overlap can be
            // hovered together.
            TrackChoice(m, c, px, py);
            TrackHotspot(m, h, px, py);
            break;
        }
        case MenuAction::Select: {
            int32_t choiceResult = 256, hotResult = 256;
            // The choice line wins over an overlapping button, which is then neither marked nor
            // reported.
            if (c.current != 255) {
                DrawChoiceLine(m, c, c.current, 1);
                choiceResult = c.current;
                ReportChoice(m, c, c.current);
            } else if (h.current != 255) {
                MarkHotspot(m, h, h.current);
                hotResult = h.current;
            }
            m.StoreNumber(c.resultVariable, choiceResult);
            m.StoreNumber(h.resultVariable, hotResult);
            m.StoreNumber(h.toggleVariable, h.toggleMask);
            EndWait(m);
            break;
        }
        case MenuAction::Cancel:
            m.StoreNumber(c.resultVariable, 255);
            m.StoreNumber(h.resultVariable, 255);
            m.StoreNumber(h.toggleVariable, h.toggleMask);
            EndWait(m);
            break;
    }
}
