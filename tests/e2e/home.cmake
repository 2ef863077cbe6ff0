# The home screen in a real window (Xvfb) against the demo provider.
velomar_add_test(home_window_test SOURCES home_window_test.cpp LABELS window integration
  ENVIRONMENT QT_QPA_PLATFORM=xcb FIXTURES demo_media LIBS Qt6::Network)
