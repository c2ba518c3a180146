#pragma once
#include <string>

#include "app/player/ui_texts.h"

// Why a snapshot cannot be used, taken or restored, as the player reads it in
// the slot menu, the engine's boxes and the notices. The snapshot code says it
// in English for the terminal ("damaged snapshot: ..."); this gives the same
// reason in the interface language: the kind of fault and the file it names,
// without the reader's technical detail. Unknown reasons stay as they are.
std::string SnapshotProblemText(UiLanguage language, const std::string& english);
