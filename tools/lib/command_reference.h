#pragma once
// The command reference, written from the command table itself: every
// command with its opcode, operands (names and kinds), how it moves its task
// on, and what it does. The build turns it into a manual page and a Markdown
// page, so the reference can never miss a command the engine runs.
#include <string>

std::string CommandReferenceMarkdown();
std::string CommandReferenceManPage();
