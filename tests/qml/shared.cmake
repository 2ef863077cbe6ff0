# The shared QML components (PIN gate, top bar, category tile and pane, dialog frame, the parental-control
# dialog) under Qt Quick Test,
# with a root of their own over temporary stores for the singletons they use.
velomar_add_test(shared_components_qml_test SOURCES shared_components_qml_test.cpp LABELS qml
  LIBS Qt6::QuickTest)
target_compile_definitions(shared_components_qml_test PRIVATE
  QUICK_TEST_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}/shared")
