# The shell in a real window: the splash screen and where it leads.
velomar_add_test(splash_window_test SOURCES splash_window_test.cpp LABELS window keyring
  ENVIRONMENT QT_QPA_PLATFORM=xcb)
target_compile_definitions(splash_window_test PRIVATE VELOMAR_SCREENSHOT_DIR="${PROJECT_SOURCE_DIR}/build/screenshots")
