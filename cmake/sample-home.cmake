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
