#pragma once
// SIGINT, SIGTERM and SIGHUP end a run the way the window's close does: the
// frame that runs finishes, the loop ends, outputs are closed, the exit event
// is written and the single-instance socket removed. A second signal of the
// same kind ends the process at once (for a run stuck outside the loop).
void CatchStopSignals();
// The signal that asked the run to stop; 0 while none has.
int StopSignalled();
// "SIGTERM" and the like, for the stderr line.
const char* StopSignalName(int signal);
