// A stand-in for the programs the host starts. What it does comes from its first argument:
//   args            prints each further argument as the C runtime split them, one per line
//   streams N       writes N bytes to standard error, then "out" to standard output
//   stdin           prints how many bytes standard input held
//   bytes OUT ERR   writes the bytes spelled in hex by OUT to standard output and ERR to standard
//                   error, as a program writing in a code page of its own would
//   exit N          ends with exit code N
//   touch PATH      creates the file PATH
//   hang            starts a copy of itself that sleeps, prints that copy's process id, sleeps
//   sleep           sleeps for ever
//   priority        prints its priority class in hexadecimal
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "os/windows/text.h"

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
    if (mode == L"bytes" && argc == 4) {
        // The bytes as given, line ends included, without the C runtime's translation.
        _setmode(_fileno(stdout), _O_BINARY);
        _setmode(_fileno(stderr), _O_BINARY);
        for (auto [hex, stream] : {std::pair{argv[2], stdout}, std::pair{argv[3], stderr}}) {
            for (std::size_t i = 0; hex[i] && hex[i + 1]; i += 2) {
                wchar_t pair[3] = {hex[i], hex[i + 1], 0};
                std::fputc(static_cast<int>(std::wcstoul(pair, nullptr, 16)), stream);
            }
            std::fflush(stream);
        }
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
    if (mode == L"priority") {
        std::printf("0x%lx", GetPriorityClass(GetCurrentProcess()));
        return 0;
    }
    if (mode == L"sleep") Sleep(INFINITE);
    return 2;
}
