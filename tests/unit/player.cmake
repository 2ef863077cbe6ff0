# The player screen's rules, without a window or media.
velomar_add_test(player_controller_test SOURCES player_controller_test.cpp LABELS unit)
# The address fallback both players share.
velomar_add_test(address_fallback_test SOURCES address_fallback_test.cpp LABELS unit)
# The live player's rules, without a window or media.
velomar_add_test(live_player_rules_test SOURCES live_player_rules_test.cpp LABELS unit)
# What both players share above the picture, on each player's own overlay.
velomar_add_test(playback_overlay_test SOURCES playback_overlay_test.cpp LABELS unit)
# The stall rule both players share.
velomar_add_test(connection_watch_test SOURCES connection_watch_test.cpp LABELS unit)
