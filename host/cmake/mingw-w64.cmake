# Cross-builds the Windows executable with Debian's mingw-w64 (the posix thread model, which
# std::thread needs).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(STOWLY_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${STOWLY_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${STOWLY_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${STOWLY_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${STOWLY_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The header-only JSON library and GoogleTest come from the build machine's Debian packages,
# through package files that never expose /usr/include to the cross compiler as a whole.
set(nlohmann_json_DIR ${CMAKE_CURRENT_LIST_DIR}/mingw CACHE PATH "")
set(GTest_DIR ${CMAKE_CURRENT_LIST_DIR}/mingw CACHE PATH "")

# Test programs run under Wine; listing their cases at build time would start Wine for each.
set(CMAKE_CROSSCOMPILING_EMULATOR wine CACHE STRING "")
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST CACHE STRING "")

# Every program links the C++ runtime in, so it runs with nothing installed beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
