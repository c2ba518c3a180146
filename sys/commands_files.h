#pragma once
#include <cstdint>

#include "vm/machine.h"

// Group 7: data blocks and files.
CommandResult DispatchFiles(Machine& m, uint8_t low);

// Image rows (gfx/commands_image_files.cpp).
CommandResult OpenImageArchive(Machine& m);
CommandResult LoadImage(Machine& m);
CommandResult CreateImage(Machine& m);
// Script archives, blocks and save files (sys/commands_files.cpp).
CommandResult OpenScriptArchive(Machine& m);
CommandResult LoadDataBlock(Machine& m);
CommandResult CreateWorkBlock(Machine& m);
CommandResult ChainScript(Machine& m);
CommandResult ReadBlockFile(Machine& m);
CommandResult WriteBlockFile(Machine& m);
CommandResult CopyBlockRange(Machine& m);
// Sound archives, 0x0721 and 0x0730 alike (audio/commands_audio_archive.cpp).
CommandResult OpenAudioArchive(Machine& m);
