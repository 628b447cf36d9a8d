# besedka-data: line-list files for ordinary text tools.
add_executable(besedka-data ${CMAKE_CURRENT_SOURCE_DIR}/besedka_data.cpp)
target_link_libraries(besedka-data PRIVATE platform)
besedka_warnings(besedka-data)

# The built program, run on files in a temporary folder.
besedka_gtest(besedka_data_test ${CMAKE_CURRENT_SOURCE_DIR}/besedka_data_test.cpp)
target_link_libraries(besedka_data_test PRIVATE platform)
add_dependencies(besedka_data_test besedka-data)
target_compile_definitions(besedka_data_test PRIVATE
  BESEDKA_DATA="$<TARGET_FILE:besedka-data>"
  BESEDKA_TESTDATA="${PROJECT_SOURCE_DIR}/platform/testdata")
