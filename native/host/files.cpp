/*
 * Reads and writes whole files through raw descriptors that close themselves when they go out of
 * scope. Both writers share write_all, but write_text_file opens the path directly, whereas
 * write_without_links opens every folder in turn and refuses links. The first reports only success
 * or failure, the second an Error with the reason.
 */
#include "host/files.h"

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

// Writes may be partial: if 4 of 10 bytes are taken, the next call starts at byte 4 and asks for
// 6. An interrupted call is repeated, and empty input succeeds without a write.
bool write_all(int fd, const std::string& bytes) {
    for (std::size_t written = 0; written < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        written += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

std::optional<std::string> read_text_file(const std::filesystem::path& path) {
    const Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0) return std::nullopt;
    std::string text;
    char chunk[4096];
    for (;;) {
        const ssize_t n = ::read(file.get(), chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        // Text read so far is dropped on an error, so a caller never takes part of a file for the
        // whole. An empty file gives an empty string, not nothing.
        if (n < 0) return std::nullopt;
        if (n == 0) return text;
        text.append(chunk, static_cast<std::size_t>(n));
    }
}

bool write_text_file(const std::filesystem::path& path, const std::string& text) {
    Descriptor file(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    // The order matters: close runs only after a full write, and its result counts too. After a
    // failed write the destructor closes the file.
    return file.get() >= 0 && write_all(file.get(), text) && ::close(file.release()) == 0;
}

Result<bool> write_without_links(const std::filesystem::path& path, const std::string& bytes, WriteMode mode) {
    Descriptor folder(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
    // For /data/docs/a.txt this opens data, then docs inside it; the file is then created relative
    // to docs, not through the full path again.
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
    if (!write_all(file.get(), bytes)) {
        const int error = errno != 0 ? errno : EIO;
        ::unlinkat(folder.get(), path.filename().c_str(), 0);  // never half a document
        return cannot_write(path, error);
    }
    if (::close(file.release()) != 0) return cannot_write(path, errno);
    return true;
}

}  // namespace tarvo::host
