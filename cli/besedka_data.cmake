# besedka-data: line-list files for ordinary text tools, and the care of the
# learned data (stats, check, find, forget, merge, backup, restore).
add_library(data_commands
  ${CMAKE_CURRENT_SOURCE_DIR}/data_commands/backup_restore.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/data_commands/backup_text.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/data_commands/check_find.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/data_commands/data_folder.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/data_commands/forget.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/data_commands/knowledge_rows.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/data_commands/merge.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/data_commands/show_import.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/data_commands/stats.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/data_commands/text_input.cpp
)
target_link_libraries(data_commands PUBLIC engine platform)
besedka_warnings(data_commands)

add_executable(besedka-data ${CMAKE_CURRENT_SOURCE_DIR}/besedka_data.cpp)
target_link_libraries(besedka-data PRIVATE data_commands)
besedka_warnings(besedka-data)

# The row and backup-text rules alone, and the built program run on files in
# temporary folders (with besedka-cli beside it when it is built).
besedka_gtest(besedka_data_test
  ${CMAKE_CURRENT_SOURCE_DIR}/besedka_data_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/data_commands/data_rules_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/data_commands/data_care_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/data_commands/merge_backup_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/data_commands/data_lock_test.cpp
)
target_link_libraries(besedka_data_test PRIVATE data_commands conversation)
add_dependencies(besedka_data_test besedka-data)
target_compile_definitions(besedka_data_test PRIVATE
  BESEDKA_DATA="$<TARGET_FILE:besedka-data>"
  BESEDKA_TESTDATA="${PROJECT_SOURCE_DIR}/platform/testdata")

# besedka-cli is defined after this file: the lock tests run it once the
# folder is read.
function(besedka_data_test_with_cli)
  if(TARGET besedka-cli)
    add_dependencies(besedka_data_test besedka-cli)
    target_compile_definitions(besedka_data_test PRIVATE
      BESEDKA_CLI="$<TARGET_FILE:besedka-cli>"
      BESEDKA_STARTER_DATA="${PROJECT_SOURCE_DIR}/data/Base")
  endif()
endfunction()
cmake_language(DEFER CALL besedka_data_test_with_cli)
