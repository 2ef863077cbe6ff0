# Cards, genre chips and the trailer player in the real program's window, against the demo provider.
velomar_add_test(metadata_window_test SOURCES metadata_window_test.cpp LABELS window integration
  ENVIRONMENT QT_QPA_PLATFORM=xcb FIXTURES demo_media LIBS Qt6::Network)
