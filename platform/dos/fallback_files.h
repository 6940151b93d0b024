#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/storage/file_system.h"

namespace ravelton::platform {

// Host files that DOS opens and finds for a name given without drive or directory when the
// current directory has none of that name, for reading only: the installed help text, so that
// Help works wherever the program was started. No drive shows them and no listing holds them;
// only the exact name reaches them, after the current directory had its turn.
class FallbackFiles {
public:
    struct File {
        std::string dosName;               // "RAVELTON.DOC"
        std::unique_ptr<FileSystem> home;  // the host directory that holds it, read-only
    };

    // A path that cannot be opened, or whose name is not a DOS 8.3 name, is left out.
    explicit FallbackFiles(const std::vector<std::string>& hostPaths);
    // The file a DOS path names when it is a bare name, or nullptr.
    const File* For(std::string_view dosPath) const;

private:
    std::vector<File> files_;
};

// The errors that say a name is not in the current directory, after which a fallback is tried.
bool NotInCurrentDirectory(DosError error);

}  // namespace ravelton::platform
