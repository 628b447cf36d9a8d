# The editor dialog TForm2 and its wiring to the main window, with their Qt
# Test binary. Included from selfdialogue/CMakeLists.txt when BESEDKA_GUI is on.
find_package(Qt6 REQUIRED COMPONENTS Widgets Test)

add_library(editordialog
  editor_wiring.cpp
  interval_spin_edit.cpp
  unit2.cpp
)
set_target_properties(editordialog PROPERTIES AUTOMOC ON)
target_compile_definitions(editordialog PUBLIC QT_NO_CAST_FROM_ASCII)
target_link_libraries(editordialog PUBLIC mainwindow selfdialogue Qt6::Widgets)
besedka_warnings(editordialog)

add_executable(unit2_test unit2_test.cpp)
set_target_properties(unit2_test PROPERTIES AUTOMOC ON)
target_link_libraries(unit2_test PRIVATE editordialog Qt6::Test)
besedka_warnings(unit2_test)
add_test(NAME unit2_test COMMAND unit2_test)
set_tests_properties(unit2_test PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
