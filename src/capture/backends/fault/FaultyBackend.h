#pragma once

#include <memory>

#include "capture/backends/fault/FaultPlan.h"
#include "capture/recording/RecordingService.h"

namespace vscope {

// The backend with the plan's device faults: opens refused, inputs that vanish, overruns and
// short reads. The faults count audio as the input delivers it, beneath any real-time pacing,
// so a stepped run meets them at the same frame every time. Null stays null.
std::unique_ptr<AudioBackend> InjectDeviceFaults(std::unique_ptr<AudioBackend> backend,
                                                 const FaultPlan& plan);

}  // namespace vscope
