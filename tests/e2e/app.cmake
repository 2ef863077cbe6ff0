# Window tests: a real window on the session's X server (the test session runs Xvfb).
velomar_add_test(desktop_window_test SOURCES desktop_window_test.cpp LABELS window ENVIRONMENT QT_QPA_PLATFORM=xcb)
velomar_add_test(app_startup_test SOURCES app_startup_test.cpp LABELS window keyring ENVIRONMENT QT_QPA_PLATFORM=xcb)
velomar_add_test(quit_by_signal_window_test SOURCES quit_by_signal_window_test.cpp LABELS window keyring
  ENVIRONMENT QT_QPA_PLATFORM=xcb)
add_dependencies(quit_by_signal_window_test velomar-tv)
