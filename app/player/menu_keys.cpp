/*
 * Walks a menu by moving the mouse pointer from item to item, so the pointer itself is the
 * selection and nothing is stored between calls. Each move finds the waiting task again, collects
 * its items as sorted rectangles, looks which one holds the pointer and steps from there. Key
 * messages are turned into such moves or into a Return event.
 */
#include "app/player/menu_keys.h"

#include <algorithm>
#include <vector>

#include "platform/win32_ids.h"
#include "text/text_state.h"

namespace {

// Right and bottom are exclusive: a hot-spot at x 10 and 20 wide gets right 30 and covers 10 to
// 29.
struct ItemRect {
    int x, y, right, bottom;
};

// The first task that waits in a menu; -1 when none does.
int MenuTask(const Machine& m) {
    for (int i = 0; i < kTaskCount; ++i) {
        if ((m.activeMask & (1u << i)) == 0) continue;
        uint8_t s = m.tasks[size_t(i)].state;
        if (s == kChoiceWait || s == kHotspotWait || s == kMenuPairWait) return i;
    }
    return -1;
}

// The menu's items in reading order: by their top, then their left edge.
std::vector<ItemRect> ItemsOf(Machine& m, int task) {
    std::vector<ItemRect> items;
    const uint8_t state = m.tasks[size_t(task)].state;
    TextState& t = Text(m);
    // A paired menu passes through this branch and the next, so its hot-spots and choices end up
    // in one list.
    if (state == kHotspotWait || state == kMenuPairWait) {
        const HotspotMenu& h = t.hotspots[size_t(task)];
        for (int i = 0; i < kMenuItemCount; ++i)
            if (h.definedMask >> i & 1) {
                const HotspotItem& it = h.items[size_t(i)];
                items.push_back({it.x, it.y, it.x + it.width, it.y + it.height});
            }
    }
    if (state == kChoiceWait || state == kMenuPairWait) {
        const ChoiceMenu& c = t.choices[size_t(task)];
        for (int i = 0; i < kMenuItemCount; ++i)
            if (c.definedMask >> i & 1) {
                const ChoiceItem& it = c.items[size_t(i)];
                // The casts read the coordinates as signed 16-bit values: a stored 0xFFF6 counts
                // as -10, not 65526.
                items.push_back(
                    {int16_t(it.x), int16_t(it.y), int16_t(it.right), int16_t(it.bottom)});
            }
    }
    // An empty rectangle can never contain the pointer, so a step onto one would lose the place in
    // the list.
    items.erase(std::remove_if(items.begin(), items.end(),
                               [](const ItemRect& r) { return r.right <= r.x || r.bottom <= r.y; }),
                items.end());
    std::stable_sort(items.begin(), items.end(), [](const ItemRect& a, const ItemRect& b) {
        return a.y != b.y ? a.y < b.y : a.x < b.x;
    });
    return items;
}

}  // namespace

bool MenuWaiting(const Machine& m) {
    return MenuTask(m) >= 0;
}

bool MoveMenuPointer(Machine& m, int step) {
    int task = MenuTask(m);
    if (task < 0) return false;
    std::vector<ItemRect> items = ItemsOf(m, task);
    // The key still counts as taken, since a menu is waiting even if it has no item to go to.
    if (items.empty()) return true;
    int16_t px = -1, py = -1;
    m.MousePosition(px, py);
    int at = -1;
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].x <= px && px < items[i].right && items[i].y <= py && py < items[i].bottom) {
            at = int(i);
            break;
        }
    // The second modulo keeps a step back in range: with 4 items, -1 from item 0 gives (-1 % 4 +
    // 4) % 4 = 3, the last.
    const int n = int(items.size());
    // From outside every item, Down starts at the first and Up at the last.
    int next = at < 0 ? (step > 0 ? 0 : n - 1) : ((at + step) % n + n) % n;
    const ItemRect& r = items[size_t(next)];
    m.SetMousePosition((r.x + r.right) / 2, (r.y + r.bottom) / 2);
    return true;
}

bool MenuKeysTake(Machine& m, const WindowMessage& msg) {
    if (msg.message != win32::WM_KEYDOWN && msg.message != win32::WM_CHAR) return false;
    if (!MenuWaiting(m)) return false;
    const uint32_t vk = msg.wParam & 0xFF;
    // Characters must be settled before the switch, because their codes overlap the key codes: '%'
    // is 0x25, the same as VK_LEFT.
    if (msg.message == win32::WM_CHAR) return vk == win32::VK_SPACE;  // Space's character too
    switch (vk) {
        case win32::VK_DOWN:
        case win32::VK_RIGHT:
            return MoveMenuPointer(m, +1);
        case win32::VK_UP:
        case win32::VK_LEFT:
            return MoveMenuPointer(m, -1);
        case win32::VK_SPACE:
            m.window.inputEvents |= win32::VK_RETURN;  // the menus select on Return
            return true;
        default:
            return false;
    }
}
