# tessarom_render_icons(<svg> <out-dir> <name> <out-var> SIZES ...): PNG renderings of the
# application icon, <out-dir>/<size>x<size>/<name>.png, made with rsvg-convert at build time.
# <out-var> receives the PNG paths; it is empty when rsvg-convert is missing.
find_program(TESSAROM_RSVG_CONVERT rsvg-convert)
function(tessarom_render_icons svg outdir name outvar)
  cmake_parse_arguments(ARG "" "" "SIZES" ${ARGN})
  set(pngs)
  if(TESSAROM_RSVG_CONVERT)
    foreach(size IN LISTS ARG_SIZES)
      set(png ${outdir}/${size}x${size}/${name}.png)
      add_custom_command(OUTPUT ${png}
          COMMAND ${CMAKE_COMMAND} -E make_directory ${outdir}/${size}x${size}
          COMMAND ${TESSAROM_RSVG_CONVERT} --width=${size} --height=${size} --format=png
                  --output=${png} ${svg}
          DEPENDS ${svg}
          COMMENT "Rendering the ${size}x${size} application icon"
          VERBATIM)
      list(APPEND pngs ${png})
    endforeach()
  endif()
  set(${outvar} ${pngs} PARENT_SCOPE)
endfunction()
