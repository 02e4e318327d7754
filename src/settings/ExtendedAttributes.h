#pragma once

namespace vscope {

// Gives the file open at `to` the extended attributes of the one open at `from`, among them its
// access control lists, which the kernel keeps as such attributes. Attributes that this process
// has no right to set (security labels, trusted ones) are left to what the system gives the copy.
// Where the original has no access control list, the copy has none either, whatever its folder's
// default list gave it: its mode then decides alone, as the original's did.
// False where an attribute could not be read, or not be set for another reason (a full disk,
// an attribute the file system of the copy does not take as given): the copy then lacks some.
[[nodiscard]] bool CopyExtendedAttributes(int from, int to);

}  // namespace vscope
