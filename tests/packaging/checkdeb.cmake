# Checks the .deb that `cpack -G DEB` left in BUILD_DIR.
# CHECK=contents: the file list (dpkg-deb -c); CHECK=depends: the Depends field (dpkg-deb -f).
file(GLOB debs ${BUILD_DIR}/tessarom_*.deb)
if(NOT debs)
  message(FATAL_ERROR "no tessarom_*.deb in ${BUILD_DIR}: run `cpack -G DEB` there first")
endif()
# The newest one is the package of this build.
set(deb "")
foreach(candidate IN LISTS debs)
  if(NOT deb OR candidate IS_NEWER_THAN deb)
    set(deb ${candidate})
  endif()
endforeach()
message(STATUS "checking ${deb}")

if(CHECK STREQUAL "contents")
  execute_process(COMMAND dpkg-deb -c ${deb} RESULT_VARIABLE rc OUTPUT_VARIABLE listing ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "dpkg-deb -c failed: ${err}")
  endif()
  set(expected
      ./usr/bin/tessarom
      ./usr/bin/tessarom-cli
      ./usr/lib/udev/rules.d/70-tessarom.rules
      ./usr/share/applications/${APP_ID}.desktop
      ./usr/share/metainfo/${APP_ID}.metainfo.xml
      ./usr/share/icons/hicolor/scalable/apps/${APP_ID}.svg
      ./usr/share/man/man1/tessarom.1
      ./usr/share/man/man1/tessarom-cli.1
      ./usr/share/doc/tessarom/copyright)
  foreach(size IN LISTS ICON_SIZES)
    list(APPEND expected ./usr/share/icons/hicolor/${size}x${size}/apps/${APP_ID}.png)
  endforeach()
  foreach(path IN LISTS expected)
    string(FIND "${listing}" " ${path}\n" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "${path} is not in the package:\n${listing}")
    endif()
  endforeach()
  # Only what a user runs: no headers, static libraries, tests or paths outside /usr.
  string(REGEX MATCH "[ ](\\./usr/include/|[^\n]*\\.a\n|[^\n]*/tests/|\\./(etc|opt|home)/)" stray "${listing}")
  if(stray)
    message(FATAL_ERROR "the package holds a file it should not (${stray}):\n${listing}")
  endif()
  string(REGEX MATCH "[^\n]*/usr/bin/tessarom\n" bin_line "${listing}")
  if(NOT bin_line MATCHES "^-rwxr-xr-x root/root")
    message(FATAL_ERROR "usr/bin/tessarom has the wrong mode or owner: ${bin_line}")
  endif()
elseif(CHECK STREQUAL "depends")
  execute_process(COMMAND dpkg-deb -f ${deb} Depends Section Maintainer Description
                  RESULT_VARIABLE rc OUTPUT_VARIABLE fields ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "dpkg-deb -f failed: ${err}")
  endif()
  string(REGEX MATCH "Depends: [^\n]*" depends "${fields}")
  foreach(lib libqt6core6 libqt6gui6 libqt6widgets6 libpng16-16 libjpeg62-turbo
              libhidapi-hidraw0 libudev1 libstdc\\+\\+6 libc6)
    if(NOT depends MATCHES "[ ,]${lib}( |,|$)")
      message(FATAL_ERROR "Depends lacks ${lib}:\n${fields}")
    endif()
  endforeach()
  foreach(field Section Maintainer Description)
    if(NOT fields MATCHES "${field}: [^\n]+")
      message(FATAL_ERROR "control field ${field} is empty:\n${fields}")
    endif()
  endforeach()
else()
  message(FATAL_ERROR "unknown CHECK '${CHECK}'")
endif()
