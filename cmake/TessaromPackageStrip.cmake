# Run by cpack on the staged files before it packages them (and splits off the debug
# symbols): removes the compiler's .comment and .note sections from every program, as
# Debian's own stripping does.
find_program(OBJCOPY objcopy REQUIRED)
file(GLOB_RECURSE programs LIST_DIRECTORIES false ${CPACK_TEMPORARY_DIRECTORY}/*)
list(FILTER programs INCLUDE REGEX "/bin/[^/]+$")
foreach(program IN LISTS programs)
  file(READ ${program} head LIMIT 4 HEX)
  if(head STREQUAL "7f454c46")
    execute_process(COMMAND ${OBJCOPY} --remove-section=.comment --remove-section=.note ${program}
                    RESULT_VARIABLE rc ERROR_VARIABLE err)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "objcopy ${program}: ${err}")
    endif()
  endif()
endforeach()
