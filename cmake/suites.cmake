find_program(NODE node REQUIRED)
find_program(NPM npm REQUIRED)
find_program(PWSH pwsh HINTS $ENV{HOME}/.dotnet/tools)

add_test(NAME page.unit COMMAND ${NPM} --prefix ${STOWLY_ROOT}/ui run --silent test:unit)
add_test(NAME page.e2e COMMAND ${NPM} --prefix ${STOWLY_ROOT}/ui run --silent test:e2e)
set_tests_properties(page.e2e PROPERTIES TIMEOUT 900)
# The page's lint (Biome) and the type check of its JSDoc types (TypeScript's checker over the
# JavaScript); either fails on any finding.
add_test(NAME page.lint COMMAND ${NPM} --prefix ${STOWLY_ROOT}/ui run --silent check)
add_test(NAME page.types COMMAND ${NPM} --prefix ${STOWLY_ROOT}/ui run --silent typecheck)
# Every import of the page points down its folders' layers (ui/README.md, "Layers").
add_test(NAME page.layers COMMAND ${NODE} ${STOWLY_ROOT}/ui/scripts/check-layers.mjs ${STOWLY_ROOT}/ui/src)

if(EXISTS ${STOWLY_ROOT}/scanner/tests/run.ps1)
  if(NOT PWSH)
    message(FATAL_ERROR "pwsh not found: run scripts/setup.sh first")
  endif()
  add_test(NAME scanner COMMAND ${PWSH} -NoProfile -NonInteractive -File ${STOWLY_ROOT}/scanner/tests/run.ps1)
  set_tests_properties(scanner PROPERTIES TIMEOUT 1200)
  # The scan report's schema (report/): sound, met by the golden reports, refusing broken ones.
  add_test(NAME report.schema COMMAND ${PWSH} -NoProfile -NonInteractive -File ${STOWLY_ROOT}/tests/report/run.ps1)
endif()

# The real application, driven through WebKitGTK's automation in its own window under Xvfb.
find_program(XVFB_RUN xvfb-run REQUIRED)
add_test(NAME app.e2e COMMAND ${XVFB_RUN} -a -s "-screen 0 1920x1200x24"
         ${NODE} --test --test-concurrency=1 ${STOWLY_ROOT}/tests/app/)
set_tests_properties(app.e2e PROPERTIES TIMEOUT 900 ENVIRONMENT "STOWLY_BIN=$<TARGET_FILE:stowly>")

# The Windows executable, cross-built with mingw-w64, its zip, and its tests under Wine.
add_test(NAME windows COMMAND ${STOWLY_ROOT}/scripts/build-windows.sh ${CMAKE_BINARY_DIR}/windows)
set_tests_properties(windows PROPERTIES TIMEOUT 1500)

# The Windows lane: the scanner and the Windows host's commands under the Windows build of
# PowerShell 7 on Wine, reusing the cross-build above.
add_test(NAME windows-lane COMMAND ${STOWLY_ROOT}/tests/windows-lane/lane.sh ${CMAKE_BINARY_DIR}/windows)
set_tests_properties(windows-lane PROPERTIES TIMEOUT 1500 DEPENDS windows RESOURCE_LOCK windows-build)
set_tests_properties(windows PROPERTIES RESOURCE_LOCK windows-build)

# What a user installs, made by the release command into this build (the Linux package in a
# Release build of its own, the installer from the Windows cross-build above), then tried: the
# package unpacked into a throwaway root and run, the installer under Wine in a prefix of its own.
add_test(NAME release.packages COMMAND ${CMAKE_COMMAND} -E env
         STOWLY_RELEASE_LINUX_BUILD=${CMAKE_BINARY_DIR}/release-linux STOWLY_RELEASE_WINDOWS_BUILD=${CMAKE_BINARY_DIR}/windows
         ${STOWLY_ROOT}/scripts/release.sh ${CMAKE_BINARY_DIR}/release)
set_tests_properties(release.packages PROPERTIES TIMEOUT 900 DEPENDS windows RESOURCE_LOCK windows-build
                     FIXTURES_SETUP release-packages)
add_test(NAME release.deb COMMAND ${STOWLY_ROOT}/packaging/tests/deb.sh
         ${CMAKE_BINARY_DIR}/release/stowly_${PROJECT_VERSION}_amd64.deb)
add_test(NAME release.windows-installer COMMAND ${STOWLY_ROOT}/packaging/tests/windows-installer.sh
         ${CMAKE_BINARY_DIR}/release ${CMAKE_BINARY_DIR})
set_tests_properties(release.deb release.windows-installer PROPERTIES TIMEOUT 600 FIXTURES_REQUIRED release-packages)
