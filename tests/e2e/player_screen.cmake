# The player screen and the catch-up dialog in the real program's window, against the demo provider.
# SDL's dummy audio device stands in for a sound card: without any audio output, libmpv drops the
# audio track it cannot play, and track choices could not be seen.
velomar_add_test(player_screen_window_test SOURCES player_screen_window_test.cpp LABELS window integration
  ENVIRONMENT QT_QPA_PLATFORM=xcb SDL_AUDIODRIVER=dummy FIXTURES demo_media LIBS Qt6::Network)
add_dependencies(player_screen_window_test velomar-demo-provider)
