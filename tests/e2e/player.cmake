# The video item in a real OpenGL window (Xvfb in the test session) playing demo-provider media.
velomar_add_test(player_window_test SOURCES player_window_test.cpp LABELS window integration
  ENVIRONMENT QT_QPA_PLATFORM=xcb FIXTURES demo_media LIBS Qt6::Network)
