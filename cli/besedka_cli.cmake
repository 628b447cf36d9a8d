# besedka-cli: the toolkit-free conversation behind a terminal prompt.
find_package(PkgConfig REQUIRED)
pkg_check_modules(LIBEDIT REQUIRED IMPORTED_TARGET libedit)

add_library(cli_session
  ${CMAKE_CURRENT_SOURCE_DIR}/cli_session.cpp
)
target_link_libraries(cli_session PUBLIC conversation aids)
besedka_warnings(cli_session)

add_executable(besedka-cli
  ${CMAKE_CURRENT_SOURCE_DIR}/besedka_cli.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/interrupt.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/pipe_reader.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/terminal_reader.cpp
)
target_link_libraries(besedka-cli PRIVATE cli_session PkgConfig::LIBEDIT)
besedka_warnings(besedka-cli)

# The session on an in-memory disk, and the built program run in a
# temporary folder with the starter data.
besedka_gtest(besedka_cli_test
  ${CMAKE_CURRENT_SOURCE_DIR}/cli_session_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/besedka_cli_test.cpp
)
target_link_libraries(besedka_cli_test PRIVATE cli_session)
add_dependencies(besedka_cli_test besedka-cli)
target_compile_definitions(besedka_cli_test PRIVATE
  BESEDKA_CLI="$<TARGET_FILE:besedka-cli>"
  BESEDKA_STARTER_DATA="${PROJECT_SOURCE_DIR}/data/Base")
