# Debian packages of TESSAROM, built with `cpack --preset package` (or `cpack -G DEB` in a
# build folder): tessarom-cli and, with the GUI, tessarom, each with a -dbgsym package
# that holds the debug symbols split off its stripped binaries.
set(CPACK_PACKAGE_NAME tessarom)
set(CPACK_PACKAGE_VENDOR "TESSAROM")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# Each package has a summary of its own (the first line of its description); the default
# summary keeps CPack from putting the project's summary in front of them.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${CMAKE_PROJECT_NAME} built using CMake")
set(CPACK_PACKAGE_CONTACT "TESSAROM maintainers <maintainers@tessarom.invalid>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The -dbgsym packages strip the binaries after taking their debug symbols.
set(CPACK_STRIP_FILES OFF)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL cli)
if(TESSAROM_BUILD_GUI)
  list(APPEND CPACK_COMPONENTS_ALL gui)
endif()
set(CPACK_DEBIAN_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SOURCE tessarom)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Depends is worked out by dpkg-shlibdeps, package by package, from the libraries its
# binaries really link.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_DEBUGINFO_PACKAGE ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)

set(CPACK_DEBIAN_CLI_PACKAGE_NAME tessarom-cli)
set(CPACK_DEBIAN_CLI_DESCRIPTION
    "command-line tool for the picture content of small LCD devices
tessarom-cli builds the 8 MiB flash image of a TESSAROM project, renders
what the virtual LCD shows to PNG, lists the attached USB programmers and
turns projects into JSON and back. It needs no display and never asks a
question, which suits scripts, make files and firmware CI jobs.

The package also holds the udev rule that gives the logged-in user access
to the programmer, bash completion for tessarom-cli and the documentation.")
set(CPACK_DEBIAN_CLI_PACKAGE_CONTROL_EXTRA
    ${CMAKE_SOURCE_DIR}/packaging/debian/postinst ${CMAKE_SOURCE_DIR}/packaging/debian/postrm)

set(CPACK_DEBIAN_GUI_PACKAGE_NAME tessarom)
set(CPACK_COMPONENT_GUI_DEPENDS cli)
set(CPACK_DEBIAN_GUI_DESCRIPTION
    "picture content tool for small embedded LCD devices
TESSAROM keeps a project of icons and messages for small embedded LCD devices,
shows them on a virtual LCD, keeps a USB HID device in step with the selection
and builds the device's 8 MiB flash image.

This package holds the desktop tool, tessarom, with its menu entry and the MIME
type of project files. The command-line tool is in tessarom-cli.")
# Qt finds its X11 plug-in in libqt6gui6; the Wayland one is a package of its own.
set(CPACK_DEBIAN_GUI_PACKAGE_RECOMMENDS qt6-wayland)

# Package time: the time of every file and of the archives, from the last commit.
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/TessaromPackageTime.cmake)
set(CPACK_TESSAROM_SOURCE_DIR ${CMAKE_SOURCE_DIR})
# The package build (preset package) runs every custom command (the resource compiler,
# the icon rendering, gzip) with that time as well: rcc stores the time of each file it
# builds into a program, and a fresh checkout's files have the time of the checkout.
option(TESSAROM_PACKAGE_BUILD "Run the build's custom commands with SOURCE_DATE_EPOCH" OFF)
if(TESSAROM_PACKAGE_BUILD AND BUILD_SHARED_LIBS)
  message(FATAL_ERROR "The packages hold the programs alone: configure them with BUILD_SHARED_LIBS=OFF.")
endif()
if(TESSAROM_PACKAGE_BUILD)
  include(${CMAKE_CURRENT_LIST_DIR}/TessaromPackageTime.cmake)
  set_property(GLOBAL PROPERTY RULE_LAUNCH_CUSTOM
               "${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=$ENV{SOURCE_DATE_EPOCH}")
endif()
# Before the packages are made: drop the sections a program does not need to run.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/TessaromPackageStrip.cmake)
# Once they are made: the -dbgsym packages mended.
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/TessaromPackageDebug.cmake)

set(CPACK_GENERATOR DEB)
include(CPack)
