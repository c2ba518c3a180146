#pragma once
// Standard input, output and error carry bytes, exactly as the program writes
// them: no system turns a line end into CR LF behind the program's back (the
// event log, the text hook and the stderr lines are the same on every system).
void UseStandardStreamsAsBytes();
