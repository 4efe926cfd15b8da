# Debian package of TESSAROM, built with `cpack -G DEB` in the build folder.
set(CPACK_PACKAGE_NAME tessarom)
set(CPACK_PACKAGE_VENDOR "TESSAROM")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "picture content tool for small embedded LCD devices")
set(CPACK_PACKAGE_DESCRIPTION
    "TESSAROM keeps a project of icons and messages for small embedded LCD devices,
shows them on a virtual LCD, keeps a USB HID device in step with the selection
and builds the device's 8 MiB flash image. The package holds the desktop tool
(tessarom), the command-line tool for scripts and CI (tessarom-cli) and a udev
rule that gives the logged-in user access to the device.")
set(CPACK_PACKAGE_CONTACT "TESSAROM maintainers <maintainers@tessarom.invalid>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Depends is worked out by dpkg-shlibdeps from the libraries the binaries really link.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt finds its X11 plug-in in libqt6gui6; the Wayland one is a package of its own.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-wayland)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    ${CMAKE_SOURCE_DIR}/packaging/debian/postinst ${CMAKE_SOURCE_DIR}/packaging/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(CPACK_GENERATOR DEB)
include(CPack)
