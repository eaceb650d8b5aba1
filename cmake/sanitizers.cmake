# The sanitizer build: the host's unit and command tests, and a libFuzzer target per parser of
# outside bytes, built with Clang, AddressSanitizer and UndefinedBehaviorSanitizer in a build
# folder of their own (BUILD/sanitize). Included twice: in that build it sets the flags; in
# the ordinary build it registers the tests that make and run it.
option(STOWLY_SANITIZE "Build with AddressSanitizer, UndefinedBehaviorSanitizer and the fuzz targets (Clang)" OFF)

if(STOWLY_SANITIZE)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "STOWLY_SANITIZE needs Clang (configure with -DCMAKE_CXX_COMPILER=clang++)")
  endif()
  # fuzzer-no-link lets libFuzzer see which branches of the host's code an input reached; the
  # tests link without it and run as ordinary programs.
  add_compile_options(-fsanitize=address,undefined,fuzzer-no-link -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
  return()
endif()

if(NOT STOWLY_TESTS OR CMAKE_CROSSCOMPILING OR NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
  return()
endif()

set(STOWLY_SANITIZE_DIR ${CMAKE_BINARY_DIR}/sanitize)
set(STOWLY_FUZZERS pe_icon window_state bridge_message scan_lines vdf_text vdf_binary desktop_entry launcher_files)
add_test(NAME sanitizers.build
         COMMAND ${CMAKE_COMMAND} -DSOURCE=${STOWLY_ROOT} -DBUILD=${STOWLY_SANITIZE_DIR}
                 "-DTARGETS=host_tests;host_command_tests;host_scan_tests;host_scan_launcher_tests;${STOWLY_FUZZERS}"
                 -P ${STOWLY_ROOT}/cmake/sanitized-build.cmake)
set_tests_properties(sanitizers.build PROPERTIES FIXTURES_SETUP sanitized TIMEOUT 1800)

# A leak, an out-of-bounds access or undefined behaviour fails the run with its report.
set(STOWLY_SANITIZER_ENV
    "ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1:strict_string_checks=1:check_initialization_order=1"
    "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
# Named apart from the host's own tests, so that `ctest -R host` leaves the second build alone.
foreach(suite unit:host_tests commands:host_command_tests scan:host_scan_tests launchers:host_scan_launcher_tests)
  string(REPLACE ":" ";" suite ${suite})
  list(GET suite 0 name)
  list(GET suite 1 program)
  add_test(NAME sanitizers.${name} COMMAND ${STOWLY_SANITIZE_DIR}/host/tests/${program} --gtest_brief=1)
  set_tests_properties(sanitizers.${name} PROPERTIES FIXTURES_REQUIRED sanitized TIMEOUT 900
                       ENVIRONMENT "${STOWLY_SANITIZER_ENV}")
endforeach()

# Each fuzzer starts from its seeds in host/fuzz/corpus/ (kept as they are; what it finds goes
# to the build folder) and fails on a crash, a leak or an input that takes too long.
set(STOWLY_FUZZ_SECONDS 30 CACHE STRING "How long each fuzz target runs in the test suite")
foreach(fuzzer ${STOWLY_FUZZERS})
  add_test(NAME fuzz.${fuzzer}
           COMMAND ${CMAKE_COMMAND} -DFUZZER=${STOWLY_SANITIZE_DIR}/host/fuzz/${fuzzer}
                   -DSEEDS=${STOWLY_ROOT}/host/fuzz/corpus/${fuzzer} -DWORK=${CMAKE_BINARY_DIR}/fuzz/${fuzzer}
                   -DSECONDS=${STOWLY_FUZZ_SECONDS} -P ${STOWLY_ROOT}/host/fuzz/run-fuzzer.cmake)
  set_tests_properties(fuzz.${fuzzer} PROPERTIES FIXTURES_REQUIRED sanitized TIMEOUT 300
                       ENVIRONMENT "${STOWLY_SANITIZER_ENV}")
endforeach()
