// Scheme handlers on Windows: a program that registers a scheme puts a key named after it
// under HKEY_CLASSES_ROOT, marked by the value "URL Protocol".
#include <windows.h>

#include "os/os.h"
#include "os/windows/text.h"

namespace stowly::os {

bool uri_scheme_registered(std::string_view scheme) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, win::to_wide(std::string(scheme)).c_str(), 0, KEY_QUERY_VALUE, &key) !=
        ERROR_SUCCESS)
        return false;
    LSTATUS found = RegQueryValueExW(key, L"URL Protocol", nullptr, nullptr, nullptr, nullptr);
    RegCloseKey(key);
    return found == ERROR_SUCCESS;
}

}  // namespace stowly::os
