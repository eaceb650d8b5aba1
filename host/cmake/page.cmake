# Builds the page with the ui/ bundler and turns it (and the window icon) into linkable data.
find_program(NODE node REQUIRED)
file(GLOB_RECURSE STOWLY_PAGE_SOURCES CONFIGURE_DEPENDS
  ${STOWLY_ROOT}/ui/src/* ${STOWLY_ROOT}/ui/scripts/build.mjs ${STOWLY_ROOT}/scanner/stowly-scan.ps1)
set(STOWLY_PAGE_HTML ${CMAKE_CURRENT_BINARY_DIR}/page/index.html)
add_custom_command(
  OUTPUT ${STOWLY_PAGE_HTML}
  COMMAND ${NODE} ${STOWLY_ROOT}/ui/scripts/build.mjs ${STOWLY_PAGE_HTML}
  DEPENDS ${STOWLY_PAGE_SOURCES} ${STOWLY_ROOT}/host/icons/128x128.png
  COMMENT "Bundling the page"
  VERBATIM)

# stowly_embed(NAME INPUT [BROTLI]) → a static library holding NAME.h / NAME.cpp.
function(stowly_embed target name input)
  cmake_parse_arguments(EMBED "BROTLI" "" "" ${ARGN})
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/embed/${target})
  set(data ${input})
  set(raw_arg "")
  if(EMBED_BROTLI)
    find_program(BROTLI brotli REQUIRED)
    set(data ${dir}/${name}.br)
    add_custom_command(OUTPUT ${data}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
      COMMAND ${BROTLI} -q 11 -f -o ${data} ${input}
      DEPENDS ${input} VERBATIM)
    set(raw_arg -DRAW_FILE=${input})
  endif()
  add_custom_command(
    OUTPUT ${dir}/${name}.cpp ${dir}/${name}.h
    COMMAND ${CMAKE_COMMAND} -DNAME=${name} -DINPUT=${data} -DOUTPUT_DIR=${dir} ${raw_arg}
            -P ${STOWLY_ROOT}/host/cmake/embed.cmake
    DEPENDS ${data} ${STOWLY_ROOT}/host/cmake/embed.cmake VERBATIM)
  add_library(${target} STATIC ${dir}/${name}.cpp)
  target_include_directories(${target} PUBLIC ${dir})
endfunction()

# page_library(TARGET HTML): the embedded page, Brotli-compressed where the decoder exists, and
# the Content-Security-Policy it is served with.
function(stowly_page_library target html)
  set(policy ${CMAKE_CURRENT_BINARY_DIR}/embed/${target}/page_policy.cpp)
  add_custom_command(
    OUTPUT ${policy}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/embed/${target}
    COMMAND ${NODE} ${STOWLY_ROOT}/host/cmake/page-policy.mjs ${html} ${policy}
    DEPENDS ${html} ${STOWLY_ROOT}/host/cmake/page-policy.mjs ${STOWLY_ROOT}/ui/src/config.js
    VERBATIM)
  find_package(PkgConfig QUIET)
  if(PkgConfig_FOUND AND NOT CMAKE_CROSSCOMPILING)
    pkg_check_modules(BROTLIDEC IMPORTED_TARGET libbrotlidec)
  endif()
  if(BROTLIDEC_FOUND)
    stowly_embed(${target}_data page_data ${html} BROTLI)
    add_library(${target} STATIC ${STOWLY_ROOT}/host/src/core/page_brotli.cpp ${policy})
    target_link_libraries(${target} PUBLIC ${target}_data PkgConfig::BROTLIDEC stowly_core)
  else()
    stowly_embed(${target}_data page_data ${html})
    add_library(${target} STATIC ${STOWLY_ROOT}/host/src/core/page_plain.cpp ${policy})
    target_link_libraries(${target} PUBLIC ${target}_data stowly_core)
  endif()
endfunction()

stowly_embed(stowly_icon icon_data ${STOWLY_ROOT}/host/icons/128x128.png)
