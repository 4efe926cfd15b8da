# Installs the build into PREFIX and checks that every installed piece is in its place.
# Arguments: BUILD_DIR, PREFIX, APP_ID, ICON_SIZES, WITH_GUI, UDEV_RULES_DIR.
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${rc}):\n${out}\n${err}")
endif()

set(expected
    bin/tessarom-cli
    share/man/man1/tessarom-cli.1.gz
    share/bash-completion/completions/tessarom-cli
    share/doc/tessarom-cli/copyright
    share/doc/tessarom-cli/changelog.gz
    share/doc/tessarom-cli/README.md
    share/doc/tessarom-cli/docs/cli.md
    share/doc/tessarom-cli/docs/formats.md
    share/doc/tessarom-cli/docs/device.md
    share/doc/tessarom-cli/docs/screenshots/main-window.png)
if(WITH_GUI)
  list(APPEND expected
      bin/tessarom
      share/applications/${APP_ID}.desktop
      share/mime/packages/tessarom.xml
      share/metainfo/${APP_ID}.metainfo.xml
      share/icons/hicolor/scalable/apps/${APP_ID}.svg
      share/man/man1/tessarom.1.gz
      share/doc/tessarom/copyright
      share/doc/tessarom/changelog.gz)
  foreach(size IN LISTS ICON_SIZES)
    list(APPEND expected share/icons/hicolor/${size}x${size}/apps/${APP_ID}.png)
  endforeach()
endif()
if(IS_ABSOLUTE "${UDEV_RULES_DIR}")
  message(STATUS "udev rule goes to ${UDEV_RULES_DIR}, outside the prefix: not checked")
else()
  list(APPEND expected ${UDEV_RULES_DIR}/70-tessarom.rules)
endif()

set(missing)
foreach(path IN LISTS expected)
  if(NOT EXISTS ${PREFIX}/${path})
    list(APPEND missing ${path})
  endif()
endforeach()
if(missing)
  file(GLOB_RECURSE present RELATIVE ${PREFIX} ${PREFIX}/*)
  list(JOIN missing "\n  " missing_text)
  list(JOIN present "\n  " present_text)
  message(FATAL_ERROR "missing from the install tree:\n  ${missing_text}\ninstalled:\n  ${present_text}")
endif()

foreach(program tessarom tessarom-cli)
  if(EXISTS ${PREFIX}/bin/${program})
    file(READ ${PREFIX}/bin/${program} head LIMIT 4 HEX)
    if(NOT head STREQUAL "7f454c46")
      message(FATAL_ERROR "bin/${program} is not an executable")
    endif()
  endif()
endforeach()

# Man pages and changelogs are gzip files without a name or time in their header
# (gzip -n): bytes 4..7 (the time) are zero and flag 0x08 (a name follows) is clear.
file(GLOB_RECURSE gzipped ${PREFIX}/share/*.gz)
foreach(gz IN LISTS gzipped)
  file(READ ${gz} header LIMIT 8 HEX)
  string(SUBSTRING "${header}" 0 4 magic)
  string(SUBSTRING "${header}" 6 2 flags)
  string(SUBSTRING "${header}" 8 8 mtime)
  math(EXPR name_flag "0x${flags} & 8")
  if(NOT magic STREQUAL "1f8b" OR NOT name_flag EQUAL 0 OR NOT mtime STREQUAL "00000000")
    message(FATAL_ERROR "${gz} is not a gzip file made with -n (header ${header})")
  endif()
endforeach()

if(NOT WITH_GUI)
  message(STATUS "install tree under ${PREFIX} is complete (no GUI)")
  return()
endif()

# Every PNG must be a PNG of its own size (width and height at bytes 16..23 of the header).
foreach(size IN LISTS ICON_SIZES)
  set(png ${PREFIX}/share/icons/hicolor/${size}x${size}/apps/${APP_ID}.png)
  file(READ ${png} header LIMIT 24 HEX)
  string(SUBSTRING "${header}" 0 16 magic)
  string(SUBSTRING "${header}" 32 8 width_hex)
  string(SUBSTRING "${header}" 40 8 height_hex)
  math(EXPR width "0x${width_hex}")
  math(EXPR height "0x${height_hex}")
  if(NOT magic STREQUAL "89504e470d0a1a0a" OR NOT width EQUAL size OR NOT height EQUAL size)
    message(FATAL_ERROR "${png}: expected a ${size}x${size} PNG, got ${width}x${height} (${magic})")
  endif()
endforeach()

# The desktop file's Icon= names the installed icon.
file(STRINGS ${PREFIX}/share/applications/${APP_ID}.desktop icon_line REGEX "^Icon=")
if(NOT icon_line STREQUAL "Icon=${APP_ID}")
  message(FATAL_ERROR "desktop file has '${icon_line}', expected Icon=${APP_ID}")
endif()
message(STATUS "install tree under ${PREFIX} is complete")
