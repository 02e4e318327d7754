#pragma once

// Every staging file the process holds, in one place, so that a render stopped by a signal can
// remove them all. A staging file is created, renamed and removed under one lock, and the
// removal of all of them keeps that lock until the process ends: once the signal's clean-up
// has begun, no new staging file appears and no rename is half seen.

#include <string>

namespace vscope {

// Creates a new file (O_EXCL, mode 0666 less the umask) and records it; returns the
// descriptor, or -1 with errno set. Fails with EINTR once the clean-up has begun.
int CreateStagingFile(const std::string& path);

// Gives the staging file its final name and forgets it; false with errno set when the rename
// failed (the file then stays recorded).
bool RenameStagingFile(const std::string& path, const std::string& destination);

// Removes the staging file and forgets it.
void RemoveStagingFile(const std::string& path);

// Removes every recorded staging file and holds the lock for good: for the one thread that
// ends the process right after. Only unlink(2) is called, so it is safe wherever a thread may be.
void RemoveAllStagingFilesForExit();

}  // namespace vscope
