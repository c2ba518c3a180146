/*
 * Groups texts that are equal once converted to UTF-8 into messages, and lists the variable
 * references a translation has to keep. A message holds indexes into the vector given to
 * BuildCatalog, so that vector must keep its order while the catalog is in use.
 */
#include "tools/lib/text_catalog.h"

#include <algorithm>
#include <map>
#include <set>
#include <utility>

#include "platform/shared/codepage.h"

std::vector<CatalogMessage> BuildCatalog(const std::vector<PlayerText>& texts, int codepage) {
    std::vector<CatalogMessage> messages;
    std::map<std::pair<std::string, std::string>, size_t> byKey;
    std::map<std::string, uint32_t> firstEntry;  // the first entry each text occurs in
    for (size_t i = 0; i < texts.size(); ++i) {
        std::string id = ToUtf8(texts[i].bytes, codepage);
        // An existing key keeps its value: a text met in entries 3, 3 and 5 gives one message
        // without context for both copies in 3, and a second one with "entry5".
        auto first = firstEntry.try_emplace(id, texts[i].entry).first->second;
        std::string context =
            texts[i].entry == first ? "" : "entry" + std::to_string(texts[i].entry);
        auto [it, added] = byKey.try_emplace({context, id}, messages.size());
        if (added) messages.push_back({context, id, {}});
        messages[it->second].texts.push_back(i);
    }
    return messages;
}

std::vector<std::string> VariableReferences(std::string_view text) {
    std::vector<std::string> refs;
    for (size_t i = text.find('#'); i != std::string_view::npos; i = text.find('#', i)) {
        if (i + 1 >= text.size()) {
            refs.emplace_back("#");
            break;
        }
        char selector = text[i + 1];
        char lower = char(selector | 0x20);
        if (selector != '#' && (lower == 'g' || lower == 'l' || lower == 's')) {
            std::string ref = "#" + std::string(1, char(lower - 0x20));
            ref += text.substr(i + 2, 2);
            refs.push_back(std::move(ref));
            i += 4;
        } else {
            refs.push_back("#" + std::string(1, selector));
            i += 2;
        }
    }
    // Sorting lets a translation move references around, while repeats still count.
    std::sort(refs.begin(), refs.end());
    return refs;
}
