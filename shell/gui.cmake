# The Qt main window (TForm1) and its Qt Test binary. Included from
# shell/CMakeLists.txt when BESEDKA_GUI is on.
find_package(Qt6 REQUIRED COMPONENTS Widgets Test)

add_library(mainwindow
  dialogue_view_model.cpp
  dialogue_view_widget.cpp
  input_validator.cpp
  poller.cpp
  qt_text.cpp
  shortcut_filter.cpp
  status_bar.cpp
)
set_target_properties(mainwindow PROPERTIES AUTOMOC ON)
target_compile_definitions(mainwindow PUBLIC QT_NO_CAST_FROM_ASCII)
target_link_libraries(mainwindow PUBLIC conversation Qt6::Widgets)
besedka_warnings(mainwindow)
