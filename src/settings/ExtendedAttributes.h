#pragma once

namespace vscope {

enum class AttributeCopy {
  Copied,      // every attribute that may be set by this process now is on the copy too
  Unreadable,  // the original's attributes cannot all be read; nothing is known of them
  Failed,      // one could not be written for a reason other than a lack of rights
};

// Gives the file open at `to` the extended attributes of the one open at `from`, among them its
// access control lists, which the kernel keeps as such attributes. Attributes that this process
// has no right to set (security labels, trusted ones) are left to what the system gives the copy.
AttributeCopy CopyExtendedAttributes(int from, int to);

}  // namespace vscope
