# The search screen in a real window (Xvfb) against the demo provider.
velomar_add_test(search_window_test SOURCES search_window_test.cpp LABELS window integration
  ENVIRONMENT QT_QPA_PLATFORM=xcb FIXTURES demo_media LIBS Qt6::Network)
