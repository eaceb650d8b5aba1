#pragma once

// The machine the native scan reads: files, folders, links, the mount list and the
// environment. Launcher files read only through this interface, so their tests run on fixture
// homes in temporary folders.
//
// Paths are UTF-8 POSIX paths as the system spells them: absolute, '/' separators, no trailing
// '/'. They are the paths of the files themselves, which the report names; a path written in a
// launcher's file or fixed by a launcher ("/run/media", "/var/lib/flatpak") goes through
// place() first.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/result.h"

namespace stowly::scan {

// What a path is, not following a link unless asked.
enum class Kind { Missing, File, Folder, Link, Other };

struct Stat {
    Kind kind = Kind::Missing;
    std::uint64_t size = 0;       // st_size
    std::uint64_t allocated = 0;  // st_blocks * 512: what the file takes on its drive
    std::uint64_t inode = 0;
    std::uint64_t device = 0;
    std::uint64_t links = 1;  // hard links to the inode
    std::optional<std::int64_t> modified_ms;
};

struct Entry {
    std::string name;
    Kind kind = Kind::Other;  // as lstat sees it: a link is Link, never what it points to
};

// One mounted storage filesystem.
struct Mount {
    std::string point;  // "/", "/home", "/run/media/deck/SDCARD"
    std::string label;  // the filesystem label, "" when it has none
    std::string uuid;   // the filesystem UUID, "" when unknown
    bool removable = false;
    std::uint64_t total = 0;
    std::uint64_t free = 0;
};

class Machine {
public:
    virtual ~Machine() = default;

    // The file's bytes, at most `limit` + 1 of them, so a file past the limit is noticed.
    // Only regular files are read. Error: the system's text, prefixed with the path.
    virtual Result<std::string> read_file(const std::string& path, std::uint64_t limit) const = 0;
    // The folder's entries in the system's order, without "." and "..". Error: it cannot be listed.
    virtual Result<std::vector<Entry>> list(const std::string& folder) const = 0;
    // lstat (follow = false) or stat (follow = true); Kind::Missing when it cannot be examined.
    virtual Stat stat(const std::string& path, bool follow = false) const = 0;
    // The path with every link resolved and "." and ".." removed; nothing when it does not exist.
    virtual std::optional<std::string> resolve(const std::string& path) const = 0;
    // An environment variable; nothing when unset.
    virtual std::optional<std::string> env(const std::string& name) const = 0;
    // The mounted storage filesystems (no proc, sysfs, tmpfs, overlay, snaps' squashfs, ...).
    virtual std::vector<Mount> mounts() const = 0;
    // The user's home folder.
    virtual std::string home() const = 0;
    // Where a path as it would be on the real machine is read: itself on the real machine,
    // under the sample's root in a rooted one (a path already under the root stays as it is).
    virtual std::string place(const std::string& path) const { return path; }
};

// One storage filesystem of /proc/self/mountinfo: its mount point (escapes such as "\040"
// decoded), type and source device.
struct MountLine {
    std::string point;
    std::string type;
    std::string source;
};
// The storage filesystems of a mountinfo text (ext4, btrfs, xfs, vfat, exfat, ntfs, f2fs, ...),
// each mount point once; proc, sysfs, tmpfs, overlay, squashfs and the like are left out.
std::vector<MountLine> storage_mount_lines(const std::string& mountinfo);

// The system itself.
std::unique_ptr<Machine> system_machine();

// A machine whose every absolute path lies under `root`, with its home at `home` (a path under
// the root) and its mount list read from `<root>/mounts.tsv`: one line per filesystem, the mount
// point (under the root), a tab, the label, a tab, the UUID, a tab, "removable" or "fixed", and
// optionally a tab, total bytes, a tab, free bytes (else the real filesystem's figures).
std::unique_ptr<Machine> rooted_machine(std::string root, std::string home);

// The rooted machine STOWLY_SCAN_ROOT (and STOWLY_SCAN_HOME, default `<root>/home/deck`) set,
// else the system.
std::unique_ptr<Machine> machine_from_environment();

// Path helpers on UTF-8 POSIX paths.
std::string join(const std::string& folder, const std::string& name);
std::string parent_of(const std::string& path);  // "" for "/"
std::string leaf_of(const std::string& path);
// Whether `path` is `folder` or lies inside it, comparing whole components.
bool is_within(const std::string& path, const std::string& folder);
// "/a//b/./c/../d/" -> "/a/b/d"; a relative path is returned as it is.
std::string normalize(const std::string& path);
// The entry of `folder` named `name` compared without regard to ASCII case ("SteamApps"),
// preferring the exact spelling; nothing when there is none.
std::optional<std::string> find_entry(const Machine& machine, const std::string& folder, const std::string& name);

}  // namespace stowly::scan
