#pragma once
#include <memory>
#include <optional>
#include <string_view>

#include "platform/storage/open_file.h"

namespace ravelton::platform {

class DosMachine;

// The character devices a DOS path may name ("LPT1", "LPT1:", "C:\DOS\PRN.TXT" all name a
// device by their base name), opened as files.
std::unique_ptr<OpenFile> OpenDevice(DosMachine& pc, std::string_view dosPath);

}  // namespace ravelton::platform
