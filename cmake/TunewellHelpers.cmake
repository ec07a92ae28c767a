# Warnings every target of the project builds with; TUNEWELL_WERROR makes them fatal.
function(tunewell_set_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion
                                           -Wsign-conversion -Wold-style-cast -Wnon-virtual-dtor)
  if(TUNEWELL_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# A static library of the core with its alias tunewell::<name>.
function(tunewell_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  add_library(tunewell::${name} ALIAS ${name})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LIBS})
  tunewell_set_warnings(${name})
endfunction()

# One GoogleTest executable, registered test by test with CTest.
function(tunewell_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} tunewell_test_support GTest::gtest GTest::gmock)
  target_compile_definitions(${name} PRIVATE TUNEWELL_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  tunewell_set_warnings(${name})
  gtest_discover_tests(${name} WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                       PROPERTIES ENVIRONMENT "TUNEWELL_FIXTURES=${PROJECT_SOURCE_DIR}/tests/fixtures"
                       DISCOVERY_TIMEOUT 60)
endfunction()
