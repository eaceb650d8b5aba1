// The Windows entry point: wide arguments become UTF-8 before the shared start-up code sees
// them, and a terminal that started the executable gets its output.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/run_main.h"
#include "os/windows/text.h"
#include "window/windows/console.h"

int wmain(int argc, wchar_t** argv) {
    stowly::attach_parent_console();
    std::vector<std::string> args;
    for (int i = 0; i < argc; ++i) args.push_back(stowly::win::to_utf8(argv[i]));
    std::vector<char*> pointers;
    for (std::string& arg : args) pointers.push_back(arg.data());
    pointers.push_back(nullptr);
    int status = stowly::run_main(argc, pointers.data());
    std::fflush(stdout);
    std::fflush(stderr);
    stowly::release_parent_console();
    return status;
}
