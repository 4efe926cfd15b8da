include(GoogleTest)

# tessarom_add_gtest(<name> SOURCES ... LIBS ...): one GoogleTest executable, each test
# case registered with CTest when the tests run.
function(tessarom_add_gtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main tessarom_warnings)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/bin)
  # gtest_discover_tests cannot carry a second environment entry, so the folders are compiled in.
  target_compile_definitions(${name} PRIVATE TESSAROM_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
                                             TESSAROM_BINARY_DIR="${CMAKE_BINARY_DIR}")
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;XDG_STATE_HOME=${CMAKE_BINARY_DIR}/tests-state" LABELS "${name}")
endfunction()

# tessarom_add_qtest(<name> SOURCES ... LIBS ...): one Qt Test executable, one CTest test.
function(tessarom_add_qtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} Qt6::Test tessarom_warnings)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/bin)
  target_compile_definitions(${name} PRIVATE TESSAROM_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
                                             TESSAROM_BINARY_DIR="${CMAKE_BINARY_DIR}")
  # Run with a temporary folder of its own, which must be empty at the end.
  add_test(NAME ${name}
           COMMAND bash ${CMAKE_SOURCE_DIR}/tests/support/leavesnothing.sh $<TARGET_FILE:${name}>)
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TESSAROM_SOURCE_DIR=${CMAKE_SOURCE_DIR};XDG_STATE_HOME=${CMAKE_BINARY_DIR}/tests-state"
    LABELS "${name}" TIMEOUT 300)
endfunction()
