#pragma once
#include <memory>

#include "platform/storage/file_system.h"

namespace ravelton::platform {

// A drive's files for reading only, answering every change as a write-protected disk does:
// files open for reading; an open for writing, a new date, a new file, a removal or new
// attributes fail with 13h.
// For host directories of a run that writes nothing (image drives are opened read-only instead).
std::unique_ptr<FileSystem> ReadOnlyFiles(std::unique_ptr<FileSystem> files);

}  // namespace ravelton::platform
