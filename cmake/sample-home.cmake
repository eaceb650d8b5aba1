# The sample Linux home (sample-home/): generated into the build folder, and again whenever its
# generator changes, for the run command to show.
find_program(NODE node REQUIRED)
set(STOWLY_SAMPLE_HOME ${CMAKE_BINARY_DIR}/sample-home)
add_custom_command(
  OUTPUT ${STOWLY_SAMPLE_HOME}/.stowly-sample-home
  COMMAND ${NODE} ${STOWLY_ROOT}/sample-home/make-sample-home.mjs ${STOWLY_SAMPLE_HOME}
  DEPENDS ${STOWLY_ROOT}/sample-home/make-sample-home.mjs
  COMMENT "Generating the sample Linux home"
  VERBATIM)
add_custom_target(sample-home ALL DEPENDS ${STOWLY_SAMPLE_HOME}/.stowly-sample-home)

# The native scan's report of the sample, in both its variants: accepted by the schema, every
# path inside the sample, every launcher's games found.
find_program(PWSH pwsh HINTS $ENV{HOME}/.dotnet/tools)
if(PWSH AND NOT STOWLY_SANITIZE)
  add_test(NAME sample-home.report COMMAND ${PWSH} -NoProfile -NonInteractive -File
           ${STOWLY_ROOT}/sample-home/report_test.ps1 $<TARGET_FILE:stowly> ${NODE} ${STOWLY_ROOT})
endif()
