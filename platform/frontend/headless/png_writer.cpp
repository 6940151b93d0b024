#include "platform/frontend/headless/png_writer.h"

#include <fcntl.h>
#include <png.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <random>
#include <system_error>
#include <vector>

#include "platform/host/unique_fd.h"

namespace ravelton::platform {
namespace {

constexpr int kBytesPerPixel = 3;
constexpr int kNameAttempts = 16;

std::string ErrnoText(int code) { return std::generic_category().message(code); }

std::vector<png_byte> ToRgb(std::span<const std::uint32_t> pixels) {
    std::vector<png_byte> rgb;
    rgb.reserve(pixels.size() * kBytesPerPixel);
    for (const std::uint32_t pixel : pixels) {
        rgb.push_back(static_cast<png_byte>(pixel >> 16));
        rgb.push_back(static_cast<png_byte>(pixel >> 8));
        rgb.push_back(static_cast<png_byte>(pixel));
    }
    return rgb;
}

// A hidden name beside the target, so the final rename stays within one file system. The name is
// random and opened exclusively, so two writers never share a temporary file.
struct Temporary {
    std::string path;
    int fd = -1;
};

Temporary CreateTemporary(const std::string& path) {
    const std::filesystem::path target(path);
    std::random_device random;
    Temporary temporary;
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, ".tmp-%08x", static_cast<unsigned>(random()));
        temporary.path = (target.parent_path() / ("." + target.filename().string() + suffix)).string();
        temporary.fd = ::open(temporary.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (temporary.fd >= 0 || errno != EEXIST) break;
    }
    return temporary;
}

// Encodes into an open stream; libpng's simplified interface reports errors in its message
// instead of jumping out of this function.
Expected<void, std::string> Encode(std::FILE* file, int width, int height, const std::vector<png_byte>& rgb) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGB;
    const bool written = png_image_write_to_stdio(&image, file, 0, rgb.data(), width * kBytesPerPixel, nullptr) != 0;
    std::string message = written ? std::string() : std::string(image.message);
    png_image_free(&image);
    if (!written) return Fail(std::move(message));
    return {};
}

}  // namespace

Expected<void, std::string> WritePng(const std::string& path, int width, int height, std::span<const std::uint32_t> pixels) {
    if (width <= 0 || height <= 0) {
        return Fail("cannot write " + path + ": the image is empty");
    }
    if (pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
        return Fail("cannot write " + path + ": " + std::to_string(pixels.size()) + " pixels given for a " +
                    std::to_string(width) + "x" + std::to_string(height) + " image");
    }

    const Temporary temporary = CreateTemporary(path);
    if (temporary.fd < 0) return Fail("cannot create " + path + ": " + ErrnoText(errno));
    UniqueFd owner(temporary.fd);
    std::FILE* file = ::fdopen(owner.Get(), "wb");
    if (file == nullptr) {
        const int code = errno;
        owner.Reset();
        ::unlink(temporary.path.c_str());
        return Fail("cannot create " + path + ": " + ErrnoText(code));
    }
    owner.Release();  // the stream closes it

    const Expected<void, std::string> encoded = Encode(file, width, height, ToRgb(pixels));
    bool written = encoded.has_value();
    std::string message = written ? std::string() : encoded.error();
    if (written && std::fflush(file) != 0) {
        written = false;
        message = ErrnoText(errno);
    } else if (!written && std::ferror(file) != 0) {
        // libpng only says "write error"; the stream's errno says why (a full disk, say).
        message = ErrnoText(errno);
    }
    if (std::fclose(file) != 0 && written) {
        written = false;
        message = ErrnoText(errno);
    }
    if (!written) {
        ::unlink(temporary.path.c_str());
        return Fail("cannot write " + path + ": " + message);
    }
    if (std::rename(temporary.path.c_str(), path.c_str()) != 0) {
        const int code = errno;
        ::unlink(temporary.path.c_str());
        return Fail("cannot write " + path + ": " + ErrnoText(code));
    }
    return {};
}

}  // namespace ravelton::platform
