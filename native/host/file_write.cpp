/*
 * Writes bytes to a file by walking to its folder one component at a time, each opened relative to
 * the one before, so that a link on the way fails the write. Descriptors close themselves on every
 * early return. Failures come back as an Error carrying the system's reason.
 */
#include "host/file_write.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace tarvo::host {

namespace {

/// A descriptor that closes itself.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    // Swapping leaves the old descriptor in other, whose destructor closes it; the folder walk
    // relies on this to release each parent.
    Descriptor& operator=(Descriptor&& other) noexcept {
        std::swap(fd_, other.fd_);
        return *this;
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    [[nodiscard]] int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

Error cannot_write(const std::filesystem::path& path, int error) {
    return Error{"cannot write " + path.string() + ": " + std::strerror(error), {}};
}

}  // namespace

Result<bool> write_without_links(const std::filesystem::path& path, const std::string& bytes, WriteMode mode) {
    Descriptor folder(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
    for (const std::filesystem::path& part : path.parent_path().relative_path()) {
        Descriptor next(::openat(folder.get(), part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (next.get() < 0) return cannot_write(path, errno);
        folder = std::move(next);
    }
    const int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | (mode == WriteMode::CreateNew ? O_EXCL : O_TRUNC);
    Descriptor file(::openat(folder.get(), path.filename().c_str(), flags, 0644));
    if (file.get() < 0) {
        if (errno == EEXIST) return Error{"file already exists: " + path.string(), {}};
        return cannot_write(path, errno);
    }
    for (std::size_t written = 0; written < bytes.size();) {
        const ssize_t n = ::write(file.get(), bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) continue;
        // A write that returns 0 sets no errno, so EIO stands in for the reason.
        if (n <= 0) {
            const int error = n < 0 ? errno : EIO;
            ::unlinkat(folder.get(), path.filename().c_str(), 0);  // never half a document
            return cannot_write(path, error);
        }
        written += static_cast<std::size_t>(n);
    }
    // Closed by hand because close can report a late write error; release() first empties the
    // Descriptor, so its destructor does not close the same number twice.
    if (::close(file.release()) != 0) return cannot_write(path, errno);
    return true;
}

}  // namespace tarvo::host
