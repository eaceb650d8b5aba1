// A stand-in for the programs the host starts. What it does comes from its first argument:
//   args            prints each further argument as the C runtime split them, one per line
//   streams N       writes N bytes to standard error, then "out" to standard output
//   stdin           prints how many bytes standard input held
//   exit N          ends with exit code N
//   touch PATH      creates the file PATH
//   hang            starts a copy of itself that sleeps, prints that copy's process id, sleeps
//   sleep           sleeps for ever
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/windows/text.h"

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) return 2;
    std::wstring mode = argv[1];
    if (mode == L"args") {
        for (int i = 2; i < argc; ++i) std::printf("[%s]\n", stowly::win::to_utf8(argv[i]).c_str());
        return 0;
    }
    if (mode == L"streams" && argc == 3) {
        std::string noise(static_cast<std::size_t>(std::wcstoul(argv[2], nullptr, 10)), 'e');
        std::fwrite(noise.data(), 1, noise.size(), stderr);
        std::fflush(stderr);
        std::printf("out");
        return 0;
    }
    if (mode == L"stdin") {
        std::size_t total = 0;
        char buffer[4096];
        while (std::size_t n = std::fread(buffer, 1, sizeof buffer, stdin)) total += n;
        std::printf("%zu", total);
        return 0;
    }
    if (mode == L"exit" && argc == 3) return static_cast<int>(std::wcstoul(argv[2], nullptr, 0));
    if (mode == L"touch" && argc == 3) {
        HANDLE file = CreateFileW(argv[2], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE) return 1;
        CloseHandle(file);
        return 0;
    }
    if (mode == L"hang") {
        wchar_t self[MAX_PATH];
        if (!GetModuleFileNameW(nullptr, self, MAX_PATH)) return 1;
        std::wstring line = L"\"" + std::wstring(self) + L"\" sleep";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION info{};
        if (!CreateProcessW(self, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) return 1;
        std::printf("%lu\n", info.dwProcessId);
        std::fflush(stdout);
        Sleep(INFINITE);
    }
    if (mode == L"sleep") Sleep(INFINITE);
    return 2;
}
