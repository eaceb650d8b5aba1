#pragma once
// How the move to the Recycle Bin gets the shell's file operation. Tests put a fake of their own
// in its place, one that reports a delete instead of a recycle, say, which no real drive can be
// made to do on demand.

#include <shobjidl.h>
#include <windows.h>

#include <functional>

namespace stowly::win {

using FileOperationMaker = std::function<HRESULT(IFileOperation** out)>;

// Replaces the maker for every later move; an empty one brings back the shell's own.
void set_file_operation_maker(FileOperationMaker maker);

}  // namespace stowly::win
