find_package(PkgConfig REQUIRED)
pkg_check_modules(WEBKIT REQUIRED IMPORTED_TARGET webkit2gtk-4.1 gtk+-3.0 libsoup-3.0)
pkg_check_modules(PIXBUF REQUIRED IMPORTED_TARGET gdk-pixbuf-2.0)
pkg_check_modules(GIO REQUIRED IMPORTED_TARGET gio-2.0)

# The OS seam: folders, files, processes and icons, without the window toolkit (GdkPixbuf
# draws icons with GLib alone).
add_library(stowly_os STATIC
  src/os/linux/fs_linux.cpp
  src/os/linux/drive_map.cpp
  src/os/linux/icon_linux.cpp
  src/os/linux/os_linux.cpp
  src/os/linux/process_linux.cpp
  src/os/linux/shell_linux.cpp
  src/os/linux/uri_handlers_linux.cpp
)
target_link_libraries(stowly_os PUBLIC stowly_support PkgConfig::PIXBUF PRIVATE PkgConfig::GIO)

add_library(stowly_window_backend STATIC
  src/window/linux/gtk_app.cpp
  src/window/linux/soup_fetch.cpp
)
target_link_libraries(stowly_window_backend PUBLIC stowly_app stowly_core stowly_os stowly_icon PkgConfig::WEBKIT)

# The window lives in a module the executable opens only to show a window, so a headless
# command (--invoke) starts without loading GTK, WebKitGTK or libsoup. Its copies of the
# static libraries stay private to it.
add_library(stowly_window MODULE src/window/linux/window_module.cpp)
target_link_libraries(stowly_window PRIVATE stowly_window_backend)
target_link_options(stowly_window PRIVATE -Wl,--exclude-libs,ALL -Wl,--no-undefined)
set_target_properties(stowly_window PROPERTIES PREFIX "" OUTPUT_NAME stowly-window
  CXX_VISIBILITY_PRESET hidden LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

add_library(stowly_window_loader STATIC src/window/linux/window_loader.cpp)
target_link_libraries(stowly_window_loader PUBLIC stowly_os ${CMAKE_DL_LIBS})
# Only a development build also looks where the module was built; a release build holds no
# path of the build machine and loads the module from beside the executable alone.
if(STOWLY_DEVELOPMENT_PATHS)
  target_compile_definitions(stowly_window_loader PRIVATE STOWLY_WINDOW_MODULE_BUILD_PATH="$<TARGET_FILE:stowly_window>")
endif()

stowly_page_library(stowly_page ${STOWLY_PAGE_HTML})

add_executable(stowly src/window/linux/entry.cpp src/app/run_main.cpp)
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
  add_executable(stowly-${name} src/window/linux/entry.cpp src/app/run_main.cpp)
  target_link_libraries(stowly-${name} PRIVATE stowly_app stowly_window_loader stowly_page_${name})
  add_dependencies(stowly-${name} stowly_window)
  set_target_properties(stowly-${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/test-hosts)
endfunction()
if(STOWLY_TESTS)
  foreach(page probe silent csp busy)
    stowly_test_host(${page} ${STOWLY_ROOT}/host/tests/window/linux/pages/${page}.html)
  endforeach()
endif()
