/*
 * Implements Machine twice over the same POSIX helpers. SystemMachine passes paths straight to the
 * kernel, while RootedMachine first maps them under its root and follows links itself, so that
 * absolute link targets also land under the root. Mounts come from the kernel's mount list and the
 * /dev/disk links on the system, and from mounts.tsv in a rooted machine. Failures to read or list
 * a path come back as results carrying the path and the system's text. machine_from_environment()
 * chooses between the two.
 */
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>

#include "os/linux/fd.h"
#include "scan/machine.h"
#include "support/file_time.h"
#include "support/system_error.h"

namespace stowly::scan {

namespace {

using os::Fd;

// Link can only come out of a mode read without following links, by lstat or fstatat with
// AT_SYMLINK_NOFOLLOW.
Kind kind_of_mode(mode_t mode) {
    if (S_ISLNK(mode)) return Kind::Link;
    if (S_ISDIR(mode)) return Kind::Folder;
    if (S_ISREG(mode)) return Kind::File;
    return Kind::Other;
}

Stat stat_of(const struct stat& st) {
    Stat out;
    out.kind = kind_of_mode(st.st_mode);
    out.size = static_cast<std::uint64_t>(st.st_size);
    // st_blocks counts units of 512 bytes whatever the filesystem's own block size: 8 blocks are
    // 4096 bytes. A sparse file can therefore take less than its `size`.
    out.allocated = static_cast<std::uint64_t>(st.st_blocks) * 512;
    out.inode = static_cast<std::uint64_t>(st.st_ino);
    out.device = static_cast<std::uint64_t>(st.st_dev);
    out.links = static_cast<std::uint64_t>(st.st_nlink);
    out.modified_ms = ms_since_1970(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
    return out;
}

// Reads at most limit + 1 bytes, the extra one being how callers tell a file that is too long from
// one that just fits.
Result<std::string> read_regular(const std::string& path, std::uint64_t limit) {
    // O_NONBLOCK: a FIFO where a file was expected is refused at once, never waited on.
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (fd.get() < 0) return fail(path + ": " + errno_text(errno));
    struct stat st;
    if (::fstat(fd.get(), &st) != 0) return fail(path + ": " + errno_text(errno));
    // Checked on the open descriptor, not on the path, so the file examined is the very file that
    // is read.
    if (!S_ISREG(st.st_mode)) return fail(path + ": not a file on a disk, so it is not read");
    std::string bytes;
    char buffer[65536];
    while (bytes.size() <= limit) {
        ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
        if (got < 0) {
            // A signal interrupted the read before any byte came; trying again loses nothing.
            if (errno == EINTR) continue;
            return fail(path + ": " + errno_text(errno));
        }
        if (got == 0) break;
        // With a limit of 4096 and a first read of 10000 bytes, 4097 are kept, and the loop ends
        // because 4097 is past the limit. A file of exactly 4096 goes round once more and stops at
        // the end of the file.
        std::size_t keep = std::min<std::uint64_t>(static_cast<std::uint64_t>(got), limit + 1 - bytes.size());
        bytes.append(buffer, keep);
    }
    return bytes;
}

Result<std::vector<Entry>> list_folder(const std::string& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return fail(folder + ": " + errno_text(errno));
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        // close() may overwrite errno, so the reason for the failure is kept first.
        int error = errno;
        ::close(fd);
        return fail(folder + ": " + errno_text(error));
    }
    std::vector<Entry> entries;
    // From fdopendir on, the stream owns `fd`; closedir below closes both, so `fd` must not be
    // closed separately.
    while (struct dirent* d = ::readdir(dir)) {
        std::string_view name = d->d_name;
        if (name == "." || name == "..") continue;
        Entry entry{std::string(name), Kind::Other};
        switch (d->d_type) {
            case DT_REG:
                entry.kind = Kind::File;
                break;
            case DT_DIR:
                entry.kind = Kind::Folder;
                break;
            case DT_LNK:
                entry.kind = Kind::Link;
                break;
            // Some filesystems do not fill in d_type, so the entry is examined itself, without
            // following a link. One that cannot be examined, for instance because it has just
            // vanished, is left out of the list.
            case DT_UNKNOWN: {
                struct stat st;
                if (::fstatat(fd, d->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
                entry.kind = kind_of_mode(st.st_mode);
                break;
            }
            default:
                break;
        }
        entries.push_back(std::move(entry));
    }
    ::closedir(dir);
    return entries;
}

Stat stat_path(const std::string& path, bool follow) {
    struct stat st;
    int rc = follow ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st);
    // A default Stat has Kind::Missing, so a path that may not be examined looks the same as one
    // that does not exist.
    if (rc != 0) return {};
    return stat_of(st);
}

std::optional<std::string> link_text(const std::string& path) {
    std::string target(PATH_MAX, '\0');
    ssize_t got = ::readlink(path.c_str(), target.data(), target.size());
    // readlink neither ends the text with a zero byte nor reports that it was cut. A result that
    // fills the whole buffer may be incomplete and is refused.
    if (got < 0 || static_cast<std::size_t>(got) >= target.size()) return std::nullopt;
    target.resize(static_cast<std::size_t>(got));
    return target;
}

// "\040" in /proc/self/mountinfo stands for one byte.
std::string unescape_octal(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 3 < text.size()) {
            char a = text[i + 1], b = text[i + 2], c = text[i + 3];
            // The first digit stops at 3 so the value fits one byte: "\377" is 255. Anything else
            // after a backslash is copied as it stands.
            if (a >= '0' && a <= '3' && b >= '0' && b <= '7' && c >= '0' && c <= '7') {
                // For "\040" this is 0 * 64 + 4 * 8 + 0 = 32, a blank.
                out += static_cast<char>((a - '0') * 64 + (b - '0') * 8 + (c - '0'));
                i += 3;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

// The digit's value, or -1 for another character, which unescape_hex uses to tell an escape from
// plain text.
int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "\x20" in a /dev/disk/by-label name stands for one byte.
std::string unescape_hex(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x' && hex_digit(text[i + 2]) >= 0 &&
            hex_digit(text[i + 3]) >= 0) {
            // For "\x20" this is 2 * 16 + 0 = 32, a blank.
            out += static_cast<char>(hex_digit(text[i + 2]) * 16 + hex_digit(text[i + 3]));
            i += 3;
            continue;
        }
        out += text[i];
    }
    return out;
}

// Filesystems that hold a user's files on a disk or card; everything else in the mount list
// (proc, sysfs, tmpfs, overlay, snaps' squashfs, network and pseudo filesystems) is left out.
bool storage_type(const std::string& type) {
    static const std::set<std::string> TYPES = {"ext2",     "ext3", "ext4",     "btrfs",   "xfs",   "vfat",
                                                "exfat",    "ntfs", "ntfs3",    "fuseblk", "f2fs",  "jfs",
                                                "reiserfs", "zfs",  "bcachefs", "hfsplus", "nilfs2"};
    return TYPES.count(type) > 0;
}

// device path -> name, for /dev/disk/by-label or by-uuid.
std::map<std::string, std::string> disk_names(const std::string& folder) {
    std::map<std::string, std::string> names;
    auto entries = list_folder(folder);
    if (!entries) return names;
    for (const Entry& entry : entries.value()) {
        char resolved[PATH_MAX];
        // The entries are links to device nodes, so the resolved path is the key, and
        // system_mounts() must resolve a mount's source the same way to find it. If two names lead
        // to one device, emplace keeps the first listed.
        if (::realpath(join(folder, entry.name).c_str(), resolved)) names.emplace(resolved, unescape_hex(entry.name));
    }
    return names;
}

// For short kernel attributes: a file that is missing or unreadable gives an empty text, which
// removable_device() takes as "not removable".
std::string read_small(const std::string& path) {
    auto text = read_regular(path, 4096);
    return text ? text.value() : std::string();
}

// A card or stick: the kernel's removable flag on the disk (or the disk a partition belongs
// to), an MMC card, which reports itself fixed, or a disk on USB.
bool removable_device(const std::string& device) {
    std::string name = leaf_of(device);
    if (name.rfind("mmcblk", 0) == 0) return true;
    char resolved[PATH_MAX];
    // The link resolves to the device's place in the tree of hardware, so a USB disk shows a
    // "/usb" component on the way to it.
    if (!::realpath(("/sys/class/block/" + name).c_str(), resolved)) return false;
    std::string sys = resolved;
    if (sys.find("/usb") != std::string::npos) return true;
    // A partition such as sda1 has no `removable` file of its own; its parent folder is the disk
    // sda, which has one.
    for (const std::string& folder : {sys, parent_of(sys)})
        if (read_small(folder + "/removable").rfind('1', 0) == 0) return true;
    return false;
}

// On failure both figures stay as they were, which is 0 for the mounts built here.
void add_space(Mount& mount) {
    struct statvfs vfs;
    if (::statvfs(mount.point.c_str(), &vfs) != 0) return;
    mount.total = static_cast<std::uint64_t>(vfs.f_blocks) * vfs.f_frsize;
    // f_bavail leaves out the blocks reserved for root, so `free` is what an ordinary user can
    // still write, and free plus used can be less than `total`.
    mount.free = static_cast<std::uint64_t>(vfs.f_bavail) * vfs.f_frsize;
}

// Empty parts are kept, so columns hold their position: "a\t\tb" gives "a", "" and "b". An empty
// text gives one empty part, and callers that do not want such parts drop them.
std::vector<std::string> split(const std::string& text, char by) {
    std::vector<std::string> parts;
    std::size_t at = 0;
    while (true) {
        std::size_t end = text.find(by, at);
        parts.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return parts;
}

std::vector<Mount> system_mounts() {
    std::vector<Mount> mounts;
    // Without the mount list there is nothing to go by, and the answer is an empty list rather
    // than an error.
    auto text = read_regular("/proc/self/mountinfo", 16 * 1024 * 1024);
    if (!text) return mounts;
    auto labels = disk_names("/dev/disk/by-label");
    auto uuids = disk_names("/dev/disk/by-uuid");
    for (const MountLine& line : storage_mount_lines(text.value())) {
        Mount mount;
        mount.point = line.point;
        char resolved[PATH_MAX];
        // A source such as /dev/mapper/name is a link to the real node, and labels and UUIDs are
        // keyed by that node. A source that is no path on disk keeps its text, finds no label and
        // is not removable.
        std::string device = ::realpath(line.source.c_str(), resolved) ? std::string(resolved) : line.source;
        if (auto it = labels.find(device); it != labels.end()) mount.label = it->second;
        if (auto it = uuids.find(device); it != uuids.end()) mount.uuid = it->second;
        mount.removable = device.rfind("/dev/", 0) == 0 && removable_device(device);
        add_space(mount);
        mounts.push_back(std::move(mount));
    }
    return mounts;
}

// Holds no state: each call asks the system afresh, so two calls may see different things if the
// disk changes in between.
class SystemMachine : public Machine {
public:
    Result<std::string> read_file(const std::string& path, std::uint64_t limit) const override {
        return read_regular(path, limit);
    }
    Result<std::vector<Entry>> list(const std::string& folder) const override { return list_folder(folder); }
    Stat stat(const std::string& path, bool follow) const override { return stat_path(path, follow); }
    std::optional<std::string> resolve(const std::string& path) const override {
        char resolved[PATH_MAX];
        if (!::realpath(path.c_str(), resolved)) return std::nullopt;
        return std::string(resolved);
    }
    std::optional<std::string> env(const std::string& name) const override {
        const char* value = std::getenv(name.c_str());
        if (!value) return std::nullopt;
        return std::string(value);
    }
    std::vector<Mount> mounts() const override { return system_mounts(); }
    std::string home() const override {
        // A relative HOME is ignored, since paths here must be absolute; the account's entry in
        // the user database comes next, then "/".
        if (const char* home = std::getenv("HOME"); home && *home == '/') return normalize(home);
        if (struct passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return normalize(pw->pw_dir);
        return "/";
    }
};

// Callers may pass paths spelled as on the real machine or already under the root, because place()
// brings both to the same form. With root /tmp/r, both /home/deck and /tmp/r/home/deck become
// /tmp/r/home/deck.
class RootedMachine : public Machine {
public:
    RootedMachine(std::string root, std::string home) : m_root(normalize(std::move(root))), m_home(normalize(home)) {
        // place() needs m_root, so the home is mapped here, once the members are set.
        m_home = place(m_home);
    }

    std::string place(const std::string& path) const override {
        if (path.empty() || path[0] != '/') return path;
        std::string clean = normalize(path);
        if (is_within(clean, m_root)) return clean;
        // For "/" the root itself is the answer, as appending would leave a trailing '/'.
        return clean == "/" ? m_root : m_root + clean;
    }
    // Every read goes through resolve(), so a link written for the real machine leads to the
    // sample's own folder, never out of the root.
    Result<std::string> read_file(const std::string& path, std::uint64_t limit) const override {
        // When the path does not resolve, the placed path is still tried, so the caller gets the
        // system's own error with a path under the root.
        auto real = resolve(path);
        return read_regular(real ? *real : place(path), limit);
    }
    Result<std::vector<Entry>> list(const std::string& folder) const override {
        auto real = resolve(folder);
        return list_folder(real ? *real : place(folder));
    }
    Stat stat(const std::string& path, bool follow) const override {
        if (follow) {
            auto real = resolve(path);
            // resolve() has already followed every link, so lstat on its answer describes the
            // final target.
            return real ? stat_path(*real, false) : Stat{};
        }
        std::string placed = place(path);
        // The root has no parent inside itself that could be resolved, so it is examined directly.
        if (placed == m_root) return stat_path(placed, false);
        // Links in the parent folders are followed but the last component is not, which is what
        // lstat does, so a link at the end is still reported as Link.
        auto parent = resolve(parent_of(placed));
        return parent ? stat_path(join(*parent, leaf_of(placed)), false) : Stat{};
    }
    // Links are followed inside the root: an absolute target ("/home/deck/.local/share/Steam")
    // is read under the root, as the real machine would read it.
    std::optional<std::string> resolve(const std::string& path) const override {
        std::string rest = place(path);
        if (!is_within(rest, m_root)) return std::nullopt;
        std::vector<std::string> pending;
        for (const std::string& part : split(rest.substr(m_root.size()), '/'))
            if (!part.empty()) pending.push_back(part);
        // `pending` is a stack: the next component to visit is at the back, so the parts are
        // stored in reverse.
        std::reverse(pending.begin(), pending.end());
        std::string current = m_root;
        int hops = 0;
        while (!pending.empty()) {
            std::string part = std::move(pending.back());
            pending.pop_back();
            if (part == ".") continue;
            if (part == "..") {
                // At the root ".." stays put, as it does at "/" on a real machine, so a link
                // target with many ".." cannot climb out.
                if (current != m_root) current = parent_of(current);
                continue;
            }
            std::string next = join(current, part);
            struct stat st;
            // A missing component anywhere ends the walk with nothing; no partly resolved path is
            // handed back.
            if (::lstat(next.c_str(), &st) != 0) return std::nullopt;
            if (!S_ISLNK(st.st_mode)) {
                current = next;
                continue;
            }
            // Two links that point to each other would otherwise be followed forever; the 41st
            // link met gives up.
            if (++hops > 40) return std::nullopt;
            auto target = link_text(next);
            if (!target || target->empty()) return std::nullopt;
            // An absolute target ("/home/deck/.local/share/Steam") is read under the root; a
            // target already spelled under the root keeps that spelling.
            std::string rest_of_target = *target;
            if (rest_of_target[0] == '/') {
                // place() adds the root where it is lacking and substr takes it off again, so with
                // root /tmp/r both /run/media and /tmp/r/run/media leave /run/media, walked from
                // the root. A relative target instead goes on from `current`, still the folder
                // that holds the link.
                rest_of_target = place(rest_of_target).substr(m_root.size());
                current = m_root;
            }
            std::vector<std::string> parts;
            for (const std::string& piece : split(rest_of_target, '/'))
                if (!piece.empty()) parts.push_back(piece);
            // The target's parts go on top of what is left, last part first, so they are walked
            // before it. With "Steam" left and a target "a/b", the order is a, b, Steam.
            for (auto it = parts.rbegin(); it != parts.rend(); ++it) pending.push_back(*it);
        }
        return current;
    }
    std::optional<std::string> env(const std::string& name) const override {
        if (name == "HOME") return m_home;
        // The process's own variables describe the real machine, so none of them shows through;
        // base_folders() then has only its fallback to try.
        return std::nullopt;
    }
    std::vector<Mount> mounts() const override {
        std::vector<Mount> mounts;
        auto text = read_regular(join(m_root, "mounts.tsv"), 1024 * 1024);
        if (!text) return mounts;
        for (std::string line : split(text.value(), '\n')) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            std::vector<std::string> fields = split(line, '\t');
            // The last byte of the text is often a newline, which makes split() yield an empty
            // last line; it is dropped here along with lines that are too short.
            if (fields.size() < 4 || fields[0].empty()) continue;
            Mount mount{place(fields[0]), fields[1], fields[2], fields[3] == "removable", 0, 0};
            // Both figures must be there: a line with only a total has five fields and takes the
            // real filesystem's numbers instead. Text that is no number is read as 0.
            if (fields.size() >= 6) {
                char* end = nullptr;
                mount.total = std::strtoull(fields[4].c_str(), &end, 10);
                mount.free = std::strtoull(fields[5].c_str(), &end, 10);
            } else {
                add_space(mount);
            }
            mounts.push_back(std::move(mount));
        }
        return mounts;
    }
    std::string home() const override { return m_home; }

private:
    std::string m_root;
    std::string m_home;
};

}  // namespace

std::vector<MountLine> storage_mount_lines(const std::string& mountinfo) {
    std::vector<MountLine> out;
    std::set<std::string> points;
    for (const std::string& line : split(mountinfo, '\n')) {
        // id parent major:minor root mount-point options [optional fields] - type source super-options
        std::vector<std::string> fields = split(line, ' ');
        // The number of optional fields varies, so the lone "-" is searched for rather than
        // expected at a fixed place. In "36 25 8:1 / /mnt/sd rw shared:1 - ext4 /dev/sda1 rw" it
        // is field 7, the type field 8 and the source field 9.
        std::size_t dash = 0;
        while (dash < fields.size() && fields[dash] != "-") ++dash;
        // The mount point, field 4, and the options must come before the "-", and the type and
        // source after it, or the fields read below would not exist.
        if (dash < 5 || dash + 2 >= fields.size()) continue;
        if (!storage_type(fields[dash + 1])) continue;
        // Decoded only after the line is split, since a decoded blank would have broken the mount
        // point into two fields.
        std::string point = unescape_octal(fields[4]);
        // A point listed twice keeps its first storage line; later ones are passed over.
        if (!points.insert(point).second) continue;
        out.push_back({point, fields[dash + 1], unescape_octal(fields[dash + 2])});
    }
    return out;
}

std::unique_ptr<Machine> system_machine() { return std::make_unique<SystemMachine>(); }

std::unique_ptr<Machine> rooted_machine(std::string root, std::string home) {
    return std::make_unique<RootedMachine>(std::move(root), std::move(home));
}

std::unique_ptr<Machine> machine_from_environment() {
    const char* root = std::getenv("STOWLY_SCAN_ROOT");
    // An unset, empty or relative root means the real system is scanned.
    if (!root || *root != '/') return system_machine();
    std::string clean = normalize(root);
    const char* home = std::getenv("STOWLY_SCAN_HOME");
    // The home may be given with or without the root in front, as the constructor places it; a
    // relative one is ignored in favour of the default.
    return rooted_machine(clean, home && *home == '/' ? std::string(home) : clean + "/home/deck");
}

}  // namespace stowly::scan
