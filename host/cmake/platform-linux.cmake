find_package(PkgConfig REQUIRED)
pkg_check_modules(WEBKIT REQUIRED IMPORTED_TARGET webkit2gtk-4.1 gtk+-3.0 libsoup-3.0)
pkg_check_modules(PIXBUF REQUIRED IMPORTED_TARGET gdk-pixbuf-2.0)
pkg_check_modules(GIO REQUIRED IMPORTED_TARGET gio-2.0)

# The OS seam: folders, files, processes and icons, without the window toolkit (GdkPixbuf
# draws icons with GLib alone).
add_library(stowly_os STATIC
  src/platform/linux/fs_linux.cpp
  src/platform/linux/drive_map.cpp
  src/platform/linux/icon_linux.cpp
  src/platform/linux/os_linux.cpp
  src/platform/linux/process_linux.cpp
  src/platform/linux/shell_linux.cpp
  src/platform/linux/uri_handlers_linux.cpp
)
target_link_libraries(stowly_os PUBLIC stowly_support PkgConfig::PIXBUF PRIVATE PkgConfig::GIO)

add_library(stowly_platform STATIC
  src/platform/linux/gtk_app.cpp
  src/platform/linux/soup_fetch.cpp
)
target_link_libraries(stowly_platform PUBLIC stowly_app stowly_core stowly_os stowly_icon PkgConfig::WEBKIT)

# The window lives in a module the executable opens only to show a window, so a headless
# command (--invoke) starts without loading GTK, WebKitGTK or libsoup. Its copies of the
# static libraries stay private to it.
add_library(stowly_window MODULE src/platform/linux/window_module.cpp)
target_link_libraries(stowly_window PRIVATE stowly_platform)
target_link_options(stowly_window PRIVATE -Wl,--exclude-libs,ALL -Wl,--no-undefined)
set_target_properties(stowly_window PROPERTIES PREFIX "" OUTPUT_NAME stowly-window
  CXX_VISIBILITY_PRESET hidden LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

add_library(stowly_window_loader STATIC src/platform/linux/window_loader.cpp)
target_link_libraries(stowly_window_loader PUBLIC stowly_os ${CMAKE_DL_LIBS})
# Where the module is looked for when none sits beside the executable: a development build's
# own output, which no build that leaves this machine may carry; otherwise the package's copy.
if(STOWLY_DEVELOPMENT_PATHS)
  target_compile_definitions(stowly_window_loader PRIVATE STOWLY_WINDOW_MODULE_BUILD_PATH="$<TARGET_FILE:stowly_window>")
else()
  target_compile_definitions(stowly_window_loader PRIVATE
    STOWLY_WINDOW_MODULE_BUILD_PATH="${CMAKE_INSTALL_PREFIX}/lib/stowly/$<TARGET_FILE_NAME:stowly_window>")
endif()

stowly_page_library(stowly_page ${STOWLY_PAGE_HTML})

add_executable(stowly src/platform/linux/entry.cpp src/app/run_main.cpp)
target_link_libraries(stowly PRIVATE stowly_app stowly_window_loader stowly_page)
add_dependencies(stowly stowly_window)
set_target_properties(stowly PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

# The scanner lives beside the executable, where the scan runner looks for it.
add_custom_command(TARGET stowly POST_BUILD
  COMMAND ${CMAKE_COMMAND} -DSOURCE=${STOWLY_ROOT}/scanner/stowly-scan.ps1 -DDEST=${CMAKE_BINARY_DIR}/resources
          -P ${STOWLY_ROOT}/host/cmake/install-scanner.cmake
  VERBATIM)

# Variants of the executable that serve small test pages instead of the real one, for the
# window tests (a page that never says it is ready, one that probes the bridge).
function(stowly_test_host name html)
  stowly_page_library(stowly_page_${name} ${html})
  add_executable(stowly-${name} src/platform/linux/entry.cpp src/app/run_main.cpp)
  target_link_libraries(stowly-${name} PRIVATE stowly_app stowly_window_loader stowly_page_${name})
  add_dependencies(stowly-${name} stowly_window)
  set_target_properties(stowly-${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/test-hosts)
endfunction()
if(STOWLY_TESTS)
  foreach(page probe silent csp)
    stowly_test_host(${page} ${STOWLY_ROOT}/host/tests/platform/linux/pages/${page}.html)
  endforeach()
endif()
