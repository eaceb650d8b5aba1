# The Windows installer, made by NSIS from the same files as the zip (host/cmake/platform-windows.cmake
# puts them beside the executable): stowly-<version>-windows-x64-setup.exe. The zip stays the
# portable form.
find_program(MAKENSIS makensis REQUIRED)
set(STOWLY_INSTALLER ${CMAKE_BINARY_DIR}/stowly-${PROJECT_VERSION}-windows-x64-setup.exe)
set(STOWLY_INSTALLER_SCRIPTS
  ${STOWLY_ROOT}/packaging/windows/stowly.nsi
  ${STOWLY_ROOT}/packaging/windows/running.nsh
  ${STOWLY_ROOT}/packaging/windows/webview2.nsh)
add_custom_command(OUTPUT ${STOWLY_INSTALLER}
  COMMAND ${MAKENSIS} -V2 -DVERSION=${PROJECT_VERSION} -DSOURCE_DIR=${CMAKE_BINARY_DIR}
          -DICON=${STOWLY_ROOT}/host/icons/icon.ico -DOUTFILE=${STOWLY_INSTALLER}
          ${STOWLY_ROOT}/packaging/windows/stowly.nsi
  DEPENDS stowly ${STOWLY_ROOT}/scanner/stowly-scan.ps1 ${STOWLY_ROOT}/host/icons/icon.ico ${STOWLY_INSTALLER_SCRIPTS}
  COMMENT "Making ${STOWLY_INSTALLER}"
  VERBATIM)
add_custom_target(stowly_installer ALL DEPENDS ${STOWLY_INSTALLER})
