#include "platform/storage/file_system_probe.h"

#include <blkid.h>
#include <fcntl.h>

#include <memory>

#include "platform/host/unique_fd.h"

namespace ravelton::platform {
namespace {

struct ProbeDeleter {
    void operator()(blkid_struct_probe* probe) const { blkid_free_probe(probe); }
};

std::string Value(blkid_probe probe, const char* name) {
    const char* data = nullptr;
    std::size_t length = 0;
    if (blkid_probe_lookup_value(probe, name, &data, &length) != 0 || !data) return {};
    std::string value(data, length);
    while (!value.empty() && value.back() == '\0') value.pop_back();
    return value;
}

}  // namespace

std::optional<ProbedFileSystem> ProbeFileSystem(const std::string& path, std::uint64_t offset, std::uint64_t bytes) {
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd) return std::nullopt;
    std::unique_ptr<blkid_struct_probe, ProbeDeleter> probe(blkid_new_probe());
    if (!probe ||
        blkid_probe_set_device(probe.get(), fd.Get(), static_cast<blkid_loff_t>(offset), static_cast<blkid_loff_t>(bytes)) != 0)
        return std::nullopt;
    blkid_probe_enable_partitions(probe.get(), 0);
    blkid_probe_enable_superblocks(probe.get(), 1);
    blkid_probe_set_superblocks_flags(probe.get(), BLKID_SUBLKS_TYPE | BLKID_SUBLKS_LABEL | BLKID_SUBLKS_VERSION);
    // Ambiguous bytes (two file systems' signatures) count as none, as blkid(8) reports them.
    if (blkid_do_safeprobe(probe.get()) != 0) return std::nullopt;
    ProbedFileSystem found{Value(probe.get(), "TYPE"), Value(probe.get(), "VERSION"), Value(probe.get(), "LABEL")};
    if (found.type.empty()) return std::nullopt;
    return found;
}

}  // namespace ravelton::platform
