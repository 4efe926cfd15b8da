# tessarom_export_headers(<target> <folder>): <target> offers only the headers of
# src/<folder>, spelled "<folder>/name.h". Every layer gets an include root of its own in the
# build tree holding one link, <folder> -> src/<folder>, so a layer cannot reach the headers
# of a layer it does not link.
function(tessarom_export_headers target folder)
  set(root ${CMAKE_BINARY_DIR}/include/${folder})
  file(MAKE_DIRECTORY ${root})
  file(CREATE_LINK ${CMAKE_SOURCE_DIR}/src/${folder} ${root}/${folder} SYMBOLIC)
  target_include_directories(${target} PUBLIC ${root})
endfunction()
