# nlohmann-json for the cross build: only its own folder of /usr/include is made visible, so
# the cross compiler never picks up the build machine's C library headers.
if(NOT TARGET nlohmann_json::nlohmann_json)
  set(_stowly_json_include ${CMAKE_BINARY_DIR}/cross-include)
  if(NOT EXISTS ${_stowly_json_include}/nlohmann)
    file(MAKE_DIRECTORY ${_stowly_json_include})
    file(CREATE_LINK /usr/include/nlohmann ${_stowly_json_include}/nlohmann SYMBOLIC)
  endif()
  add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
  set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${_stowly_json_include})
endif()
