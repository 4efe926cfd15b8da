# Warnings for the project's own targets.
add_library(tessarom_warnings INTERFACE)
target_compile_options(tessarom_warnings INTERFACE -Wall -Wextra -pedantic)
target_compile_definitions(tessarom_warnings INTERFACE QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII)
