# Run by cpack once the packages are made: mends the -dbgsym packages. CPack lists their
# files in md5sums under the absolute staging path (so dpkg cannot check them and the
# package depends on the build folder), marks the debug files executable and gives the
# package no copyright. Each one is unpacked and packed again with md5sums relative to
# the root, mode 0644, and usr/share/doc/NAME-dbgsym linked to the documentation of NAME.
find_program(DPKG_DEB dpkg-deb REQUIRED)
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "\\.ddeb$")
    continue()
  endif()
  set(root ${package}.d)
  file(REMOVE_RECURSE ${root})
  execute_process(COMMAND ${DPKG_DEB} -R ${package} ${root} RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "dpkg-deb -R ${package}: ${err}")
  endif()
  execute_process(COMMAND ${DPKG_DEB} -f ${package} Package Depends OUTPUT_VARIABLE fields)
  string(REGEX MATCH "Package: ([^\n]+)" _ "${fields}")
  set(name ${CMAKE_MATCH_1})
  string(REGEX MATCH "Depends: ([^ \n]+)" _ "${fields}")
  set(owner ${CMAKE_MATCH_1})

  file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${root} ${root}/usr/*)
  list(SORT files)
  set(md5sums "")
  foreach(file IN LISTS files)
    file(CHMOD ${root}/${file} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    file(MD5 ${root}/${file} sum)
    string(APPEND md5sums "${sum}  ${file}\n")
  endforeach()
  file(WRITE ${root}/DEBIAN/md5sums "${md5sums}")
  file(MAKE_DIRECTORY ${root}/usr/share/doc)
  file(CREATE_LINK ${owner} ${root}/usr/share/doc/${name} SYMBOLIC)

  execute_process(COMMAND ${DPKG_DEB} --root-owner-group -Zxz --build ${root} ${package}
                  RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "dpkg-deb --build ${package}: ${err}")
  endif()
  file(REMOVE_RECURSE ${root})
endforeach()
