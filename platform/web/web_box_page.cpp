#include "platform/web/web_box_page.h"

#include <emscripten.h>

#include "platform/web/web_page.h"

// The page defines window.vomarinBoxes (boxes.js); without it nothing shows and
// the box waits for the window's close.
EM_JS(void, vomarin_box_show,
      (const uint32_t* argb, int width, int height, const char* caption, const char* text,
       const char* labels, int focus),
      {
          if (!globalThis.vomarinBoxes) return;
          globalThis.vomarinBoxes.show(
              Module, HEAPU32.subarray(argb >> 2, (argb >> 2) + width * height), width, height,
              UTF8ToString(caption), UTF8ToString(text), UTF8ToString(labels).split('\n'), focus);
      });
EM_JS(void, vomarin_box_hide, (), {
    if (globalThis.vomarinBoxes) globalThis.vomarinBoxes.hide();
});

namespace web_page {

void ShowBox(const BoxShown& box) {
    if (!box.argb || box.argb->size() < size_t(box.width) * size_t(box.height)) return;
    std::string labels;
    for (const std::string& label : box.labels) {
        if (!labels.empty()) labels += '\n';
        labels += label;
    }
    vomarin_box_show(box.argb->data(), box.width, box.height, box.caption.c_str(), box.text.c_str(),
                     labels.c_str(), box.focus);
}

void HideBox() {
    vomarin_box_hide();
}

std::deque<BoxInput>& PendingBoxInput() {
    static std::deque<BoxInput> pending;
    return pending;
}

}  // namespace web_page

namespace {
void QueueBoxInput(web_page::BoxInput input) {
    // Bounded: a box that is not being answered keeps only the latest presses.
    auto& pending = web_page::PendingBoxInput();
    if (pending.size() >= 64) pending.pop_front();
    pending.push_back(input);
    web_page::Wake();
}
}  // namespace

extern "C" {
// A press at (x, y) of the box's picture.
EMSCRIPTEN_KEEPALIVE void vomarin_web_box_click(int x, int y) {
    QueueBoxInput({web_page::BoxInput::Kind::Click, x, y, 0, false, -1});
}
// A key on the box: Return, Space, Esc, Tab (with Shift: backwards), the arrows.
EMSCRIPTEN_KEEPALIVE void vomarin_web_box_key(int vk, int shift) {
    QueueBoxInput({web_page::BoxInput::Kind::Key, 0, 0, vk, shift != 0});
}
// Button `index` (in the box's order) pressed by its name.
EMSCRIPTEN_KEEPALIVE void vomarin_web_box_button(int index) {
    QueueBoxInput({web_page::BoxInput::Kind::Button, 0, 0, 0, false, index});
}
}
