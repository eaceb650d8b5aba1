#pragma once

#include <windows.h>

#include <filesystem>
#include <string>

// A fresh folder under the temporary folder, removed with everything in it afterwards.
class TempFolder {
public:
    TempFolder() {
        wchar_t base[MAX_PATH + 1];
        GetTempPathW(MAX_PATH + 1, base);
        m_path = std::filesystem::path(base) /
                 (L"stowly-test-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++s_count));
        // Process ids come round again; a folder left by an earlier run must not leak in.
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
        std::filesystem::create_directories(m_path);
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return m_path; }

    // Writes a file of `bytes` below the folder and returns its full path.
    std::filesystem::path write(const std::wstring& name, const std::string& bytes) const {
        std::filesystem::path file = m_path / name;
        HANDLE handle = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD written = 0;
        if (handle != INVALID_HANDLE_VALUE) {
            WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
            CloseHandle(handle);
        }
        return file;
    }

private:
    std::filesystem::path m_path;
    static inline int s_count = 0;
};
