# Warnings for the project's own targets.
add_library(tessarom_warnings INTERFACE)
target_compile_options(tessarom_warnings INTERFACE -Wall -Wextra -pedantic)
target_compile_definitions(tessarom_warnings INTERFACE QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII)

# The "strict" preset: shadowing, implicit conversions and C casts are errors too, as is
# every other warning.
option(TESSAROM_STRICT_WARNINGS "Warn about shadowing, conversions and old-style casts; fail on any warning" OFF)
if(TESSAROM_STRICT_WARNINGS)
  target_compile_options(tessarom_warnings INTERFACE
      -Wshadow -Wconversion -Wsign-conversion $<$<COMPILE_LANGUAGE:CXX>:-Wold-style-cast> -Werror)
endif()
