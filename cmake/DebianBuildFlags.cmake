# Toolchain file of the package build: Debian's compiler and linker flags as dpkg-buildflags
# gives them, with every hardening feature (fortify, stack protector, relro, bindnow).
# dpkg-buildflags also maps the source folder to "." in file names, so the binaries
# do not depend on where the sources were checked out.
get_filename_component(_tessarom_source_dir ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)
find_program(TESSAROM_DPKG_BUILDFLAGS dpkg-buildflags REQUIRED)

function(_tessarom_buildflags name out)
  execute_process(
      COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
              ${TESSAROM_DPKG_BUILDFLAGS} --get ${name}
      WORKING_DIRECTORY ${_tessarom_source_dir}
      OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE
      RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "dpkg-buildflags --get ${name} failed")
  endif()
  set(${out} "${flags}" PARENT_SCOPE)
endfunction()

_tessarom_buildflags(CPPFLAGS _tessarom_cppflags)
_tessarom_buildflags(CFLAGS _tessarom_cflags)
_tessarom_buildflags(CXXFLAGS _tessarom_cxxflags)
_tessarom_buildflags(LDFLAGS _tessarom_ldflags)
set(CMAKE_C_FLAGS_INIT "${_tessarom_cppflags} ${_tessarom_cflags}")
set(CMAKE_CXX_FLAGS_INIT "${_tessarom_cppflags} ${_tessarom_cxxflags}")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${_tessarom_ldflags}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${_tessarom_ldflags}")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "${_tessarom_ldflags}")
