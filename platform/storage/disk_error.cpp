#include "platform/storage/disk_error.h"

#include <cerrno>

namespace ravelton::platform {

DiskError DiskErrorFromHost(HostError error, Transfer direction) {
    struct Mapping {
        int host;
        Transfer direction;
        DiskError disk;
    };
    static constexpr Mapping kMappings[] = {
        {EIO, Transfer::Read, disk_error::kMediaReadFault},     {EROFS, Transfer::Write, disk_error::kWriteProtected},
        {EACCES, Transfer::Write, disk_error::kWriteProtected}, {EPERM, Transfer::Write, disk_error::kWriteProtected},
        {EBADF, Transfer::Write, disk_error::kWriteProtected},  // a descriptor opened for reading only
        {ENOMEDIUM, Transfer::Read, disk_error::kNotReady},     {ENOMEDIUM, Transfer::Write, disk_error::kNotReady},
        {ENXIO, Transfer::Read, disk_error::kNotReady},  // the device went away (a stick pulled out)
        {ENXIO, Transfer::Write, disk_error::kNotReady},        {ENODEV, Transfer::Read, disk_error::kNotReady},
        {ENODEV, Transfer::Write, disk_error::kNotReady},
    };
    for (const Mapping& m : kMappings)
        if (m.host == error.code && m.direction == direction) return m.disk;
    return direction == Transfer::Read ? disk_error::kReadFault : disk_error::kWriteFault;
}

DosError DosErrorFromDisk(DiskError error, Transfer direction) {
    struct Mapping {
        DiskError disk;
        DosError dos;
    };
    static constexpr Mapping kMappings[] = {
        {disk_error::kNotReady, DosError::NotReady},
        {disk_error::kWriteProtected, DosError::WriteProtected},
    };
    for (const Mapping& m : kMappings)
        if (m.disk == error) return m.dos;
    return direction == Transfer::Read ? DosError::ReadFault : DosError::WriteFault;
}

}  // namespace ravelton::platform
