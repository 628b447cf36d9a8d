add_executable(besedka-data ${CMAKE_CURRENT_SOURCE_DIR}/besedka_data.cpp)
target_link_libraries(besedka-data PRIVATE platform)
besedka_warnings(besedka-data)
