#pragma once
#include <string>

struct Machine;

// The command the current task is about to run, as --trace prints it for
// authors and translators: task, block:offset (and where the block came
// from), the command's name from the command table and its operands decoded
// (numbers, variables with their values, inline texts). Texts stay bytes of
// the game's code page; the terminal side converts the line.
std::string DescribeCurrentCommand(Machine& m);

// The English meaning of an ErrorCode value ("stack overflow").
const char* ErrorMeaning(uint8_t code);
