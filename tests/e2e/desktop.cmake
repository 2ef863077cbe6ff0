# The real program's window as the desktop sees it, against the desktop entry the build installs.
pkg_check_modules(XCB REQUIRED IMPORTED_TARGET xcb)
velomar_add_test(desktop_entry_window_test SOURCES desktop_entry_window_test.cpp LABELS window keyring
  ENVIRONMENT QT_QPA_PLATFORM=xcb LIBS PkgConfig::XCB)
target_compile_definitions(desktop_entry_window_test PRIVATE
  VELOMAR_DESKTOP_ENTRY="${CMAKE_BINARY_DIR}/desktop/${VELOMAR_APP_ID}.desktop")
add_dependencies(desktop_entry_window_test velomar-tv)
