# The Windows platform layer: a Win32 window with WebView2, WinHTTP, and the Win32 OS calls.
# Built with mingw-w64 (host/cmake/mingw-w64.cmake); the WebView2 SDK is the NuGet package
# that scripts/setup.sh restores into .deps/nuget.
enable_language(RC)

file(GLOB STOWLY_WEBVIEW2_SDKS LIST_DIRECTORIES true ${STOWLY_ROOT}/.deps/nuget/microsoft.web.webview2/*/build/native)
list(SORT STOWLY_WEBVIEW2_SDKS COMPARE NATURAL ORDER DESCENDING)
list(GET STOWLY_WEBVIEW2_SDKS 0 STOWLY_WEBVIEW2_SDK)
if(NOT EXISTS ${STOWLY_WEBVIEW2_SDK}/include/WebView2.h)
  message(FATAL_ERROR "The WebView2 SDK is missing from .deps/nuget: run scripts/setup.sh")
endif()
set(STOWLY_WEBVIEW2_LOADER ${STOWLY_WEBVIEW2_SDK}/x64/WebView2Loader.dll)

# Windows 10 is the oldest system the web view runtime supports.
set(STOWLY_WINDOWS_DEFINITIONS UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0A00 WINVER=0x0A00)

# UTF-16 text, long paths and system error texts: what every Windows file here shares.
add_library(stowly_win_text STATIC
  src/os/windows/long_path.cpp
  src/os/windows/text.cpp
)
target_include_directories(stowly_win_text PUBLIC src)
target_compile_definitions(stowly_win_text PUBLIC ${STOWLY_WINDOWS_DEFINITIONS})
target_link_libraries(stowly_win_text PUBLIC stowly_support)

# The OS seam: folders, files, processes and icons.
add_library(stowly_os STATIC
  src/os/windows/fs_windows.cpp
  src/os/windows/icon_windows.cpp
  src/os/windows/os_windows.cpp
  src/os/windows/process_windows.cpp
  src/os/windows/shell_windows.cpp
  src/os/windows/uri_handlers_windows.cpp
)
target_link_libraries(stowly_os PUBLIC stowly_support stowly_win_text shell32 ole32 user32 windowscodecs uuid advapi32)

add_library(stowly_window_backend STATIC
  src/window/windows/console.cpp
  src/window/windows/dpi.cpp
  src/window/windows/main_window.cpp
  src/window/windows/theme.cpp
  src/window/windows/ui_executor.cpp
  src/window/windows/webview_app.cpp
  src/window/windows/webview_runtime.cpp
  src/window/windows/winhttp_fetch.cpp
)
target_include_directories(stowly_window_backend PRIVATE
  ${STOWLY_WEBVIEW2_SDK}/include
  ${CMAKE_CURRENT_SOURCE_DIR}/src/window/windows/compat)
# The SDK header carries pragmas for another compiler.
target_compile_options(stowly_window_backend PRIVATE -Wno-unknown-pragmas)
target_link_libraries(stowly_window_backend PUBLIC stowly_app stowly_core stowly_os stowly_win_text
  ole32 oleaut32 uuid shell32 shlwapi user32 advapi32 dwmapi version winhttp)

stowly_page_library(stowly_page ${STOWLY_PAGE_HTML})

# The resource script names its inputs by absolute path, so windres finds them from any folder.
set(STOWLY_ICON_FILE ${CMAKE_CURRENT_SOURCE_DIR}/icons/icon.ico)
set(STOWLY_MANIFEST_FILE ${CMAKE_CURRENT_SOURCE_DIR}/windows/stowly.manifest)
set(STOWLY_VERSION ${PROJECT_VERSION})
string(REPLACE "." "," STOWLY_VERSION_COMMAS "${PROJECT_VERSION}.0")
configure_file(windows/stowly.rc.in ${CMAKE_CURRENT_BINARY_DIR}/stowly.rc @ONLY)
set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/stowly.rc PROPERTIES
  OBJECT_DEPENDS "${STOWLY_ICON_FILE};${STOWLY_MANIFEST_FILE}")

# The wide entry point of entry.cpp hands the shared start-up UTF-8 arguments.
add_executable(stowly WIN32
  src/window/windows/entry.cpp
  src/app/run_main.cpp
  ${CMAKE_CURRENT_BINARY_DIR}/stowly.rc)
target_link_libraries(stowly PRIVATE stowly_app stowly_window_backend stowly_page)
target_link_options(stowly PRIVATE -municode)
set_target_properties(stowly PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

# Beside the executable: the web view's loader and the scanner.
add_custom_command(TARGET stowly POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${STOWLY_WEBVIEW2_LOADER} ${CMAKE_BINARY_DIR}/WebView2Loader.dll
  COMMAND ${CMAKE_COMMAND} -DSOURCE=${STOWLY_ROOT}/scanner/stowly-scan.ps1 -DDEST=${CMAKE_BINARY_DIR}/resources
          -P ${STOWLY_ROOT}/host/cmake/install-scanner.cmake
  VERBATIM)

# The package a user unpacks and runs.
find_program(ZIP zip REQUIRED)
set(STOWLY_ZIP ${CMAKE_BINARY_DIR}/stowly-${PROJECT_VERSION}-windows-x64.zip)
add_custom_command(OUTPUT ${STOWLY_ZIP}
  COMMAND ${CMAKE_COMMAND} -E rm -f ${STOWLY_ZIP}
  COMMAND ${ZIP} -q -X ${STOWLY_ZIP} stowly.exe WebView2Loader.dll resources/stowly-scan.ps1
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
  DEPENDS stowly ${STOWLY_ROOT}/scanner/stowly-scan.ps1
  COMMENT "Packing ${STOWLY_ZIP}"
  VERBATIM)
add_custom_target(stowly_zip ALL DEPENDS ${STOWLY_ZIP})

if(STOWLY_TESTS)
  add_subdirectory(tests/windows)
endif()
