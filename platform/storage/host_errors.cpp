#include "platform/storage/host_errors.h"

#include <cerrno>

namespace ravelton::platform {

DosError DosErrorFromHost(HostError error, DosError otherwise) {
    struct Mapping {
        int host;
        DosError dos;
    };
    static constexpr Mapping kMappings[] = {
        {ENOENT, DosError::FileNotFound},     {ENOTDIR, DosError::PathNotFound},      {EACCES, DosError::AccessDenied},
        {EPERM, DosError::AccessDenied},      {EROFS, DosError::WriteProtected},      {EXDEV, DosError::AccessDenied},
        {ELOOP, DosError::AccessDenied},      {EISDIR, DosError::AccessDenied},       {EMFILE, DosError::TooManyOpenFiles},
        {ENFILE, DosError::TooManyOpenFiles}, {ENAMETOOLONG, DosError::PathNotFound}, {EEXIST, DosError::AccessDenied},
        {ENOTEMPTY, DosError::AccessDenied},  {EBUSY, DosError::AccessDenied},        {ETXTBSY, DosError::AccessDenied},
    };
    for (const Mapping& m : kMappings)
        if (m.host == error.code) return m.dos;
    return otherwise;
}

}  // namespace ravelton::platform
