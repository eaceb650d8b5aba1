# Checks that each folder of host/src includes only from the layers below it: core from
# nothing else, support from core, commands never from app, and the platform layer never from
# the commands. usage: cmake -DSOURCE=host/src -P check-layers.cmake
set(forbidden_core "support|commands|app|platform")
set(forbidden_support "commands|app|platform")
set(forbidden_commands "app")
set(forbidden_platform "commands")

set(broken "")
foreach(layer core support commands platform)
  file(GLOB_RECURSE files ${SOURCE}/${layer}/*.h ${SOURCE}/${layer}/*.cpp)
  foreach(file ${files})
    file(STRINGS ${file} lines REGEX "^#include \"(${forbidden_${layer}})/")
    foreach(line ${lines})
      file(RELATIVE_PATH name ${SOURCE} ${file})
      string(APPEND broken "  ${name}: ${line}\n")
    endforeach()
  endforeach()
endforeach()
if(broken)
  message(FATAL_ERROR "includes across the layers:\n${broken}")
endif()
