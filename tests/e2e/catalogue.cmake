# The movies and series screens in the real program's window, against the demo provider.
velomar_add_test(movies_window_test SOURCES movies_window_test.cpp LABELS window integration
  ENVIRONMENT QT_QPA_PLATFORM=xcb FIXTURES demo_media LIBS Qt6::Network)
