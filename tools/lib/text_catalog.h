#pragma once
// The texts of a game as gettext messages. A text's identity is the text
// itself, as gettext means it: the same text met at several places is one
// message with one translation, wherever code moves. A text met in several
// entries (chapters) is one message per entry; the copies in later entries
// carry msgctxt "entryN", the first keeps none, so adding a text to a new
// chapter never changes the key of the one translated before.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "tools/lib/player_texts.h"

struct CatalogMessage {
    std::string context;        // msgctxt; empty: none
    std::string id;             // the text in UTF-8
    std::vector<size_t> texts;  // the PlayerTexts it stands for, in archive order
};

// In the order the texts first occur.
std::vector<CatalogMessage> BuildCatalog(const std::vector<PlayerText>& texts, int codepage);

// The variable references of a text as the engine's expansion reads them
// ("#G10", "#L03", "#S00", "##", an unknown "#x"), sorted: two texts whose
// lists differ show different values. The selector's case does not matter;
// the two characters after it are kept as written ("#S0 " is not "#S00").
std::vector<std::string> VariableReferences(std::string_view text);

// The flag export sets on a message whose text holds variable references,
// for checkers and editors (gettext's own tools do not keep unknown flags;
// the "#." line that lists the references stays).
inline constexpr const char* kReferencesFlag = "vomarin-references";
