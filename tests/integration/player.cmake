# The media player engine against real media from the demo provider, without a window.
velomar_add_test(media_player_engine_test SOURCES media_player_engine_test.cpp LABELS integration
  FIXTURES demo_media LIBS Qt6::Network)
