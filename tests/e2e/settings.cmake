# The settings screen and its dialogs in a real window (Xvfb) against the demo provider.
velomar_add_test(settings_window_test SOURCES settings_window_test.cpp LABELS window integration
  ENVIRONMENT QT_QPA_PLATFORM=xcb FIXTURES demo_media LIBS Qt6::Network)
target_compile_definitions(settings_window_test PRIVATE VELOMAR_PROJECT_VERSION="${PROJECT_VERSION}")
