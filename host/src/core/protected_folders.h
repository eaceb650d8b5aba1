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

// A folder that is never moved itself (what lies inside it may be).
struct ProtectedFolder {
    std::string path;
    std::string what;  // "the Windows folder", "the home folder", …
};

struct RecycleRules {
    PathStyle style = PathStyle::Windows;
    std::vector<ProtectedFolder> folders;
};

}  // namespace stowly
