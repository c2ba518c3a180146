/*
 * Passes a line to the page's reader as a JavaScript string; without a reader, nothing happens.
 */
#include "platform/web/web_live_text.h"

#include <emscripten.h>

EM_JS(void, vomarin_read_aloud, (const char* utf8), {
    if (globalThis.vomarinReader) globalThis.vomarinReader.line(UTF8ToString(utf8));
});

namespace web_page {

void ReadAloud(const std::string& jsonLine) {
    vomarin_read_aloud(jsonLine.c_str());
}

}  // namespace web_page
