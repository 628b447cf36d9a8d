# The Qt main window (TForm1) and its Qt Test binary. Included from
# shell/CMakeLists.txt when BESEDKA_GUI is on.
find_package(Qt6 REQUIRED COMPONENTS Widgets Test)

add_library(mainwindow
  dialogue_view_model.cpp
  dialogue_view_widget.cpp
  input_validator.cpp
  message_box_sink.cpp
  poller.cpp
  qt_movable_window.cpp
  qt_text.cpp
  shortcut_filter.cpp
  status_bar.cpp
  unit1.cpp
  unit1_appearance.cpp
  unit1_layout.cpp
)
set_target_properties(mainwindow PROPERTIES AUTOMOC ON)
target_compile_definitions(mainwindow PUBLIC QT_NO_CAST_FROM_ASCII)
target_link_libraries(mainwindow PUBLIC conversation Qt6::Widgets)
target_link_libraries(mainwindow PUBLIC aids_qt)  # defined in aids/
target_link_libraries(mainwindow PUBLIC selfdialogue)  # defined in selfdialogue/
besedka_warnings(mainwindow)

add_executable(unit1_test unit1_test.cpp)
set_target_properties(unit1_test PROPERTIES AUTOMOC ON)
target_link_libraries(unit1_test PRIVATE mainwindow Qt6::Test)
besedka_warnings(unit1_test)
add_test(NAME unit1_test COMMAND unit1_test)
set_tests_properties(unit1_test PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")

add_executable(window_effects_test window_effects_test.cpp)
set_target_properties(window_effects_test PROPERTIES AUTOMOC ON)
target_link_libraries(window_effects_test PRIVATE mainwindow Qt6::Test)
besedka_warnings(window_effects_test)
add_test(NAME window_effects_test COMMAND window_effects_test)
set_tests_properties(window_effects_test PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
