#pragma once

#include <string_view>

namespace vscope {

// Rewrites an open regular file from its start with `bytes` and cuts it to their length, the way
// an editor saves in place, except that a full disk or a file-size limit cannot leave a mixed
// file: the room for a longer file is taken before the first old byte is overwritten, and where
// it cannot be had the file is left as it was. `fd` is open for writing and is closed here, so
// that a late write error counts. False on any failure.
[[nodiscard]] bool WriteInPlace(int fd, std::string_view bytes);

}  // namespace vscope
