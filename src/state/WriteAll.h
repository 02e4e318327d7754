#pragma once

#include <string_view>

namespace vscope {

// Writes every byte to the descriptor, going on after interruptions and short writes; false,
// with errno telling why, when the descriptor takes no more (EIO where a write took nothing
// without saying why).
bool WriteAll(int fd, std::string_view bytes);

}  // namespace vscope
