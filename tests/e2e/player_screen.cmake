# The player screen and the catch-up dialog in the real program's window, against the demo provider.
velomar_add_test(player_screen_window_test SOURCES player_screen_window_test.cpp LABELS window integration
  ENVIRONMENT QT_QPA_PLATFORM=xcb FIXTURES demo_media LIBS Qt6::Network)
