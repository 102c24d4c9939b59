// TextFile: open without blocking, check what was opened, read up to the bound.
#include "platform/file/TextFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {

namespace {

// Reads a whole regular file into a string, or fails with a message giving the path, the caller's
// word for the content and the reason. Type and size are checked on the open descriptor, not the
// path, so they belong to the file that is then read. The size is only a starting point: reading
// goes on to the end of the file, even if its length has changed since.
std::string Kind(mode_t mode) {
    if (S_ISDIR(mode)) return "it is a folder";
    if (S_ISFIFO(mode)) return "it is a pipe, not a file";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "it is a device, not a file";
    if (S_ISSOCK(mode)) return "it is a socket, not a file";
    return "it is not a regular file";
}

// Closes the file on every return path. Copying is deleted because two owners would close the same
// number twice.
class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

  private:
    int fd_;
};

}  // namespace

Result<std::string> ReadTextFile(const std::filesystem::path& file, const std::string& what,
                                 size_t maxBytes) {
    const auto fail = [&](const std::string& why) {
        return Result<std::string>::Fail(file.string() + ": cannot read the " + what + " (" + why +
                                         ")");
    };
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
    const Descriptor fd(open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.get() < 0) return fail(std::strerror(errno));
    struct stat info = {};
    if (fstat(fd.get(), &info) != 0) return fail(std::strerror(errno));
    if (!S_ISREG(info.st_mode)) return fail(Kind(info.st_mode));
    const auto tooLarge = [&] {
        return fail("larger than " + std::to_string(maxBytes / (1024 * 1024)) + " MB");
    };
    // Checked before the resize, so an oversized file costs no memory.
    if (static_cast<uintmax_t>(info.st_size) > maxBytes) return tooLarge();

    std::string text;
    text.resize(static_cast<size_t>(info.st_size));
    size_t got = 0;
    char extra[4096];
    for (;;) {
        // Into the string while it has room, then into a scratch buffer: a file that grew.
        const bool inText = got < text.size();
        const ssize_t n = inText ? read(fd.get(), text.data() + got, text.size() - got)
                                 : read(fd.get(), extra, sizeof extra);
        if (n < 0) {
            // A signal interrupted the read before it got data; try again.
            if (errno == EINTR) continue;
            return fail(std::strerror(errno));
        }
        if (n == 0) break;
        if (!inText) {
            // Here text.size() equals got, so the bound covers all bytes so far. If a 10-byte file
            // grew to 15, the last 5 arrive this way.
            if (text.size() + static_cast<size_t>(n) > maxBytes) return tooLarge();
            text.append(extra, static_cast<size_t>(n));
        }
        got += static_cast<size_t>(n);
    }
    // Cuts the unfilled tail when the file ended before its reported size.
    text.resize(got);
    return text;
}

}  // namespace platform
