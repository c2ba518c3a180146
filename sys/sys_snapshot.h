#pragma once
// The system services' snapshot fields: the registry key the scripts chose
// (see vm/snapshot_visit.h for how a field list is written and run).
#include "sys/sys_state.h"
#include "vm/snapshot_visit.h"

namespace snapshot {

// The section REG.
template <class IO>
void Visit(IO& io, SysState& s) {
    io.Str(s.keyPath, 4096);
}

}  // namespace snapshot
