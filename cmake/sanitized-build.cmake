# Configures and builds the sanitizer build folder: cmake -DSOURCE=… -DBUILD=… -DTARGETS=a;b -P …
find_program(CLANGXX NAMES clang++ clang++-14 REQUIRED)
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${BUILD} -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
          -DCMAKE_CXX_COMPILER=${CLANGXX} -DSTOWLY_SANITIZE=ON
  RESULT_VARIABLE configured)
if(NOT configured EQUAL 0)
  message(FATAL_ERROR "configuring the sanitizer build in ${BUILD} failed")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD} --target ${TARGETS} RESULT_VARIABLE built)
if(NOT built EQUAL 0)
  message(FATAL_ERROR "building the sanitizer build in ${BUILD} failed")
endif()
