#pragma once
#include <cstdint>
#include <string>

#include "app/options.h"

// What an option names has to be there before the game starts: a file that
// is read must be a regular file of a sane size, a folder that is searched
// must exist, and the folder of every output file must exist, so that a run
// never ends with an output quietly missing. False with `error` naming the
// option and the file.
bool CheckOptionFiles(const Options& options, std::string& error);

// The largest input file (--input, --import-reg) read whole.
constexpr uint64_t kLargestInputFile = 64ull << 20;
