#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "os/fs.h"
#include "os/linux/drive_map.h"
#include "os/linux/fd.h"
#include "support/file_time.h"
#include "support/system_error.h"

namespace stowly::os {

namespace {

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

EntryKind kind_of(const struct stat& st, dev_t folder_device) {
    if (S_ISLNK(st.st_mode)) return EntryKind::Link;
    if (S_ISDIR(st.st_mode)) return st.st_dev == folder_device ? EntryKind::Folder : EntryKind::Link;
    return EntryKind::File;
}

}  // namespace

Result<std::vector<DirEntry>> list_folder(const std::filesystem::path& folder) {
    int fd = ::open(native_path(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return fail(errno_text(errno));
    std::unique_ptr<DIR, DirCloser> dir(::fdopendir(fd));
    if (!dir) {
        int error = errno;
        ::close(fd);
        return fail(errno_text(error));
    }
    struct stat self;
    if (::fstat(fd, &self) != 0) return fail(errno_text(errno));

    std::vector<DirEntry> entries;
    entries.reserve(16);
    while (true) {
        errno = 0;
        struct dirent* d = ::readdir(dir.get());
        if (!d) break;  // the end, or a read error: what was listed so far stands
        std::string_view name = d->d_name;
        if (name == "." || name == "..") continue;
        DirEntry entry;
        if (d->d_type == DT_LNK) {
            // Links are never followed or counted, so they need no query.
            entry.kind = EntryKind::Link;
        } else {
            struct stat st;
            if (::fstatat(fd, d->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
            entry.kind = kind_of(st, self.st_dev);
            if (entry.kind == EntryKind::File) {
                entry.size = static_cast<std::uint64_t>(st.st_size);
                entry.modified_ms = ms_since_1970(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
                entry.modified_ticks = ticks_since_1970(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
            }
        }
        entry.name = std::filesystem::path(std::string(name));
        entries.push_back(std::move(entry));
    }
    return entries;
}

PathKind path_kind(const std::filesystem::path& path) {
    struct stat st;
    if (::stat(native_path(path).c_str(), &st) != 0) return PathKind::Missing;
    if (S_ISREG(st.st_mode)) return PathKind::File;
    if (S_ISDIR(st.st_mode)) return PathKind::Folder;
    return PathKind::Other;
}

Result<std::uint64_t> file_size(const std::filesystem::path& path) {
    struct stat st;
    if (::stat(native_path(path).c_str(), &st) != 0) return fail(errno_text(errno));
    return static_cast<std::uint64_t>(st.st_size);
}

Result<std::string> read_file(const std::filesystem::path& path, std::uint64_t limit) {
    // Without O_NONBLOCK the open itself waits for a writer to a pipe, for ever if none comes.
    Fd fd(::open(native_path(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (fd.get() < 0) return fail(errno_text(errno));
    struct stat st;
    if (::fstat(fd.get(), &st) != 0) return fail(errno_text(errno));
    if (S_ISDIR(st.st_mode)) return fail(errno_text(EISDIR));
    if (!S_ISREG(st.st_mode)) return fail(NOT_A_DISK_FILE_TEXT);
    std::string bytes;
    char buffer[64 * 1024];
    while (bytes.size() <= limit) {
        ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(errno_text(errno));
        }
        if (n == 0) break;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    if (bytes.size() > limit + 1) bytes.resize(limit + 1);
    return bytes;
}

void remove_file(const std::filesystem::path& path) { ::unlink(path.c_str()); }

std::filesystem::path resolved_path(const std::filesystem::path& path) {
    std::error_code error;
    std::filesystem::path resolved = std::filesystem::weakly_canonical(native_path(path), error);
    return error ? path : resolved;
}

}  // namespace stowly::os
