#pragma once

namespace vscope {

// Gives the file open at `to` the extended attributes of the one open at `from`, among them its
// access control lists, which the kernel keeps as such attributes. Where the original has no
// access control list, the copy has none either, whatever its folder's default list gave it: its
// mode then decides alone, as the original's did. False where an attribute could not be read or
// could not be given to the copy, for whatever reason (security labels and trusted attributes,
// which only a privileged process may set; a full disk): the copy then lacks some, and must not
// take the original's place. Only the attributes this process is shown are copied: the kernel
// shows trusted ones to privileged processes alone.
[[nodiscard]] bool CopyExtendedAttributes(int from, int to);

}  // namespace vscope
