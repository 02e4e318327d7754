#pragma once

#include "state/ScopeState.h"

namespace vscope {

// Sets Trigger1 and Trigger2 to the first rising zero crossing within the first 50 ms of the
// channel windows, by the synchronisation switches SyncCh1 and SyncCh2; 1 where none is found.
void FindTrigger(ScopeState& s);

}  // namespace vscope
