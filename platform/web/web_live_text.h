#pragma once
#include <string>

// What the player reads, for the page's live region (page/reader.js), which a
// screen reader speaks as the story is revealed: each line of the text hook
// (engine/text_hook.h: a message as it is shown, a choice menu with its items,
// the text typed into the input box), one JSON object in UTF-8.
namespace web_page {

void ReadAloud(const std::string& jsonLine);

}  // namespace web_page
