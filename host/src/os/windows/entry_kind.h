#pragma once

#include <windows.h>

#include "os/fs.h"

namespace stowly::os {

// What a listed entry counts as, from the attributes and the reparse tag of its listing.
EntryKind entry_kind(DWORD attributes, DWORD reparse_tag);

}  // namespace stowly::os
