# The moc step of a target does not notice that the glob found a new header;
# every configure (which a changed glob triggers) makes it run again.
function(tarvel_refresh_moc name)
  file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${name}_autogen/timestamp)
endfunction()

# tarvel_library(NAME DEPS ...): one static library from every source of the
# calling folder (and its sub-folders), so adding a unit needs no CMake edit.
function(tarvel_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(${name} STATIC ${sources} ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE tarvel_options)
  tarvel_refresh_moc(${name})
endfunction()

# tarvel_test(NAME DEPS ...): one GoogleTest program from every source of the
# calling folder; each test case is its own CTest test.
function(tarvel_test name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  tarvel_refresh_moc(${name})
  # Beside the program, so the data files are found as the program finds them.
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} tarvel_testmain GTest::gtest GTest::gmock tarvel_options)
  # What an emulated meter notices fails the test that caused it.
  if("tarvel_emulator" IN_LIST ARG_DEPS AND TARGET tarvel_emulator_checks)
    target_link_libraries(${name} PRIVATE tarvel_emulator_checks)
  endif()
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
    PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen TIMEOUT 120 LABELS ${name})
endfunction()
