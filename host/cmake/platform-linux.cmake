find_package(PkgConfig REQUIRED)
pkg_check_modules(WEBKIT REQUIRED IMPORTED_TARGET webkit2gtk-4.1 gtk+-3.0 libsoup-3.0)
pkg_check_modules(GIO REQUIRED IMPORTED_TARGET gio-2.0)

# The OS seam: folders, files and processes, without the window toolkit.
add_library(stowly_os STATIC
  src/platform/linux/fs_linux.cpp
  src/platform/linux/drive_map.cpp
  src/platform/linux/os_linux.cpp
  src/platform/linux/process_linux.cpp
  src/platform/linux/uri_handlers_linux.cpp
)
target_link_libraries(stowly_os PUBLIC stowly_pure PRIVATE PkgConfig::GIO)

add_library(stowly_platform STATIC
  src/platform/linux/gtk_app.cpp
  src/platform/linux/soup_fetch.cpp
)
target_link_libraries(stowly_platform PUBLIC stowly_app stowly_core stowly_os stowly_icon PkgConfig::WEBKIT)

stowly_page_library(stowly_page ${STOWLY_PAGE_HTML})

add_executable(stowly src/platform/linux/entry.cpp src/app/run_main.cpp)
target_link_libraries(stowly PRIVATE stowly_app stowly_platform stowly_page)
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
  target_link_libraries(stowly-${name} PRIVATE stowly_app stowly_platform stowly_page_${name})
  set_target_properties(stowly-${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/test-hosts)
endfunction()
if(STOWLY_TESTS)
  foreach(page probe silent csp)
    stowly_test_host(${page} ${STOWLY_ROOT}/host/tests/pages/${page}.html)
  endforeach()
endif()
