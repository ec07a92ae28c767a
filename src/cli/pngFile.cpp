#include "cli/pngFile.h"

#include <png.h>

#include <fcntl.h>

#include <atomic>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <unistd.h>

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// libpng reports its errors by longjmp; nothing with a destructor lives between the setjmp and
// the calls that may jump.
bool writeRows(std::FILE* file, const RgbImage& image, std::string* reason)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr) {
        *reason = "out of memory";
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        *reason = "out of memory";
        return false;
    }
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        *reason = errno != 0 ? std::strerror(errno) : "libpng failed";
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
        PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 6);
    png_write_info(png, info);
    for (int row = 0; row < image.height; ++row)
        png_write_row(png, image.rgb.data() + static_cast<size_t>(row) * static_cast<size_t>(image.width) * 3);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

std::string writePngFile(const std::string& path, const RgbImage& image)
{
    if (image.width <= 0 || image.height <= 0 ||
        image.rgb.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 3)
        return "no picture";
    // A name of this process and this write alone, so that no other file is ever replaced by it.
    static std::atomic<unsigned> writes{0};
    const std::string temporary =
        path + "." + std::to_string(getpid()) + "-" + std::to_string(writes.fetch_add(1)) + ".part";
    const int descriptor = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor < 0) return std::strerror(errno);
    std::unique_ptr<std::FILE, FileCloser> file(fdopen(descriptor, "wb"));
    if (!file) {
        const int error = errno;
        close(descriptor);
        unlink(temporary.c_str());
        return std::strerror(error);
    }
    errno = 0;
    std::string reason;
    bool written = writeRows(file.get(), image, &reason);
    if (written && std::fflush(file.get()) != 0) {
        reason = std::strerror(errno);
        written = false;
    }
    if (std::fclose(file.release()) != 0 && written) {
        reason = std::strerror(errno);
        written = false;
    }
    if (written && std::rename(temporary.c_str(), path.c_str()) != 0) {
        reason = std::strerror(errno);
        written = false;
    }
    if (!written) unlink(temporary.c_str());
    return reason;
}
