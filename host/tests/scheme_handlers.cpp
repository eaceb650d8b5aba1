// The desktop every test of this program sees: programs registered for some launchers'
// schemes and none for the others, as on a PC where only some launchers are installed. GIO
// reads the XDG data folders once per process, so they are in place before any test runs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "scheme_handlers.h"
#include "stand_ins.h"

namespace stowly::testing {

namespace {

class SchemeHandlers final : public ::testing::Environment {
public:
    void SetUp() override {
        // The program's entry, and the desktop's index of handlers that installing it updates.
        std::string types, index = "[MIME Cache]\n";
        for (const char* scheme : REGISTERED_SCHEMES) {
            types += std::string("x-scheme-handler/") + scheme + ";";
            index += std::string("x-scheme-handler/") + scheme + "=launcher.desktop;\n";
        }
        m_dir.file("data/applications/launcher.desktop",
                   "[Desktop Entry]\nType=Application\nName=Launcher\nExec=/bin/true %u\nMimeType=" + types + "\n");
        m_dir.file("data/applications/mimeinfo.cache", index);
        ::setenv("XDG_DATA_HOME", (m_dir.path() / "data").c_str(), 1);
        ::setenv("XDG_DATA_DIRS", m_dir.folder("no-system-data").c_str(), 1);
    }

private:
    TempDir m_dir;
};

[[maybe_unused]] ::testing::Environment* const g_handlers = ::testing::AddGlobalTestEnvironment(new SchemeHandlers);

}  // namespace

}  // namespace stowly::testing
