#pragma once

// The folders a system never lets the host move to its Recycle Bin, as the platform layer names
// them; commands/recycle_rules.h decides with them.

#include <string>
#include <vector>

namespace stowly {

// How the system spells paths: Windows compares them without regard to case and knows drive
// letters and shares; Linux compares bytes. Both accept either separator, as the host reads a
// "D:\…" path through its drive map on Linux too.
enum class PathStyle { Windows, Linux };

// A folder that is never moved itself, nor any folder that holds it (what lies inside it may be).
struct ProtectedFolder {
    std::string path;
    std::string what;  // "the Windows folder", "the home folder", …
};

struct RecycleRules {
    PathStyle style = PathStyle::Windows;
    std::vector<ProtectedFolder> folders;
    // The user's own Downloads folders: a folder directly inside one is the user's download,
    // never taken for a launcher's, however the folder above is named.
    std::vector<std::string> downloads;
};

}  // namespace stowly
