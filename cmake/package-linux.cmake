# The Debian package: the executable and its window module in the package's own folder under
# lib/, a link to the executable in bin/, the desktop entry and its icons. The scanner stays
# out: it runs only on Windows. Dependencies come from what the two binaries link
# (dpkg-shlibdeps), so installing the package pulls exactly the libraries they load.
#   cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr -DSTOWLY_TESTS=OFF
#   cmake --build build-release && (cd build-release && cpack -G DEB)

set(STOWLY_PACKAGE_DIR lib/stowly)
install(TARGETS stowly RUNTIME DESTINATION ${STOWLY_PACKAGE_DIR})
install(TARGETS stowly_window LIBRARY DESTINATION ${STOWLY_PACKAGE_DIR})

# The link is relative, so the package works wherever its files are unpacked, and the
# executable still finds its module beside the file the link points to.
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/package-links)
file(CREATE_LINK ../${STOWLY_PACKAGE_DIR}/stowly ${CMAKE_BINARY_DIR}/package-links/stowly SYMBOLIC)
install(FILES ${CMAKE_BINARY_DIR}/package-links/stowly DESTINATION bin)

install(FILES ${STOWLY_ROOT}/packaging/linux/com.tarnwick.stowly.desktop DESTINATION share/applications)
foreach(icon 32x32 128x128)
  install(FILES ${STOWLY_ROOT}/host/icons/${icon}.png DESTINATION share/icons/hicolor/${icon}/apps
          RENAME com.tarnwick.stowly.png)
endforeach()
# The double-size picture serves both a 128-pixel icon at scale 2 and a 256-pixel one.
install(FILES ${STOWLY_ROOT}/host/icons/128x128@2x.png DESTINATION share/icons/hicolor/128x128@2/apps
        RENAME com.tarnwick.stowly.png)
install(FILES ${STOWLY_ROOT}/host/icons/128x128@2x.png DESTINATION share/icons/hicolor/256x256/apps
        RENAME com.tarnwick.stowly.png)
install(FILES ${STOWLY_ROOT}/host/icons/icon.svg DESTINATION share/icons/hicolor/scalable/apps
        RENAME com.tarnwick.stowly.svg)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME stowly)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Tarnwick)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Stowly: where your installed games live, and how much disk they take")
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Tarnwick")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Stowly finds the games installed on a PC, groups them by the launcher that installed\n them and shows how much disk each one takes.")
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR}/packages)
include(CPack)
