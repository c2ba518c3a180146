/*
 * Passes the mode and filter names on to the page's scaling object as JavaScript strings; without
 * that object, nothing happens.
 */
#include "platform/web/web_scaling.h"

#include <emscripten.h>

EM_JS(void, vomarin_set_scaling, (const char* mode, const char* filter), {
    if (globalThis.vomarinScaling)
        globalThis.vomarinScaling.set(UTF8ToString(mode), UTF8ToString(filter));
});

namespace web_page {

void SetScaling(const std::string& mode, const std::string& filter) {
    vomarin_set_scaling(mode.c_str(), filter.c_str());
}

}  // namespace web_page
