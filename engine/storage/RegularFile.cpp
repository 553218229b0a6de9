/*
 * Reads a whole file into memory, but only when it is a regular file that keeps to the given
 * limits on size, text and links. The path is checked by name first, then the descriptor once more
 * after the open, because the name may lead to something else by then. Each refusal is a phrase
 * without a subject, made to follow a path in a message. A missing file is no refusal: it gives
 * neither text nor error.
 */
#include "engine/storage/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace engine {
namespace {

std::string KindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "is a folder, not a file";
    if (S_ISFIFO(mode)) return "is a FIFO, not a file";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "is a device, not a file";
    if (S_ISSOCK(mode)) return "is a socket, not a file";
    return "is not a regular file";
}

std::string CannotRead(int error) { return std::string("cannot be read (") + std::strerror(error) + ")"; }

// True when `inner` names `folder` itself or something below it; both already resolved.
bool IsWithin(const std::filesystem::path& inner, const std::filesystem::path& folder) {
    // Compares whole components rather than characters, so "/data/ab" is not within "/data/a"
    // although the string begins the same.
    auto i = inner.begin();
    for (auto f = folder.begin(); f != folder.end(); ++f, ++i)
        if (f->empty())
            continue;
        else if (i == inner.end() || *i != *f)
            return false;
    return true;
}

}  // namespace

// Shifts drop the remainder, so sizes are whole units rounded down: 1536 bytes shows as "1 KB" and
// 1572864 as "1 MB".
std::string ShowSize(std::uintmax_t bytes) {
    if (bytes < 1024) return std::to_string(bytes) + " bytes";
    if (bytes < (1u << 20)) return std::to_string(bytes >> 10) + " KB";
    return std::to_string(bytes >> 20) + " MB";
}

std::string RefuseIrregular(const std::filesystem::path& path, const std::filesystem::path& folder) {
    struct stat link {};
    if (::lstat(path.c_str(), &link) != 0) return errno == ENOENT ? "" : CannotRead(errno);
    // lstat sees the link itself. Link and folder are both resolved before they are compared, so
    // "folder/a" pointing to "../b" is judged by where it leads.
    if (S_ISLNK(link.st_mode) && !folder.empty()) {
        std::error_code ec;
        const auto target = std::filesystem::weakly_canonical(path, ec);
        const auto inside = std::filesystem::weakly_canonical(folder, ec);
        if (ec || !IsWithin(target, inside))
            return "is a link out of the data folder (to " + (ec ? std::string("?") : target.string()) +
                   "), which is not followed";
    }
    struct stat info {};
    // stat follows the link, so one whose target does not exist ends in ENOENT here and counts as
    // missing.
    if (::stat(path.c_str(), &info) != 0) return errno == ENOENT ? "" : CannotRead(errno);
    return S_ISREG(info.st_mode) ? "" : KindOf(info.st_mode);
}

FileRead ReadRegularFile(const std::filesystem::path& path, const FileLimits& limits) {
    FileRead read;
    auto refuse = [&](std::string why) {
        read.error = std::move(why);
        return read;
    };
    struct stat info {};
    // Other lstat errors fall through to RefuseIrregular, which puts them into words.
    if (::lstat(path.c_str(), &info) != 0 && errno == ENOENT) return read;
    if (auto why = RefuseIrregular(path, limits.folder); !why.empty()) return refuse(why);
    // Non-blocking: a FIFO swapped in after the check must not hold the open.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return errno == ENOENT ? read : refuse(CannotRead(errno));
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    if (::fstat(fd, &info) != 0) return refuse(CannotRead(errno));
    // fstat describes the file that was really opened, whatever the path names by now.
    if (!S_ISREG(info.st_mode)) return refuse(KindOf(info.st_mode));
    const auto size = static_cast<std::uintmax_t>(info.st_size);
    const std::string tooLarge = "is larger than the " + ShowSize(limits.maxBytes) + " it may hold";
    if (size > limits.maxBytes) return refuse(tooLarge + " (" + ShowSize(size) + ")");
    std::string text(static_cast<std::size_t>(size), '\0');
    std::size_t got = 0;
    // One byte past the size seen: a file that grows while it is read is still held to the limit.
    for (;;) {
        // With a limit of 100 and a file of 100 bytes, the full buffer grows to 101. A read of 0
        // then ends the loop, while one more byte fills it and the file is refused.
        if (got == text.size()) {
            if (text.size() > limits.maxBytes) return refuse(tooLarge);
            text.resize(text.size() + std::min<std::size_t>(64 * 1024, limits.maxBytes + 1 - text.size()));
        }
        const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return refuse(CannotRead(errno));
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    // Cut to what was read before the NUL search, which would otherwise find the zeros of the
    // unused tail.
    text.resize(got);
    if (limits.text)
        if (const auto nul = text.find('\0'); nul != std::string::npos)
            return refuse("is not text: it holds a NUL byte at byte " + std::to_string(nul + 1) + " of " +
                          std::to_string(text.size()));
    read.text = std::move(text);
    return read;
}

}  // namespace engine
