# vorn_library(NAME SOURCES ... [DEPS ...]): one library per source folder, headers reached as "folder/Header.h".
function(vorn_library name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${A_DEPS})
endfunction()

# vorn_test(NAME SOURCES ... [DEPS ...] [GUI]): a GoogleTest executable registered with CTest.
# GUI tests get a QApplication (offscreen under `make test`), others a QCoreApplication.
function(vorn_test name)
  cmake_parse_arguments(A "GUI" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  if(A_GUI)
    target_link_libraries(${name} PRIVATE ${A_DEPS} vorn_testmain_gui)
  else()
    target_link_libraries(${name} PRIVATE ${A_DEPS} vorn_testmain_core)
  endif()
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;VORN_TEST_DATA=${CMAKE_SOURCE_DIR}/tests/data;VORN_SHARED_DATA=${CMAKE_SOURCE_DIR}/data" TIMEOUT 600)
endfunction()
