# The live player's controller with a headless engine against the demo provider's channels.
velomar_add_test(live_player_controller_test SOURCES live_player_controller_test.cpp LABELS integration
  FIXTURES demo_media LIBS Qt6::Network)
