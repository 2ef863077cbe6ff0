# The player screen's rules, without a window or media.
velomar_add_test(player_controller_test SOURCES player_controller_test.cpp LABELS unit)
# The address fallback both players share.
velomar_add_test(address_fallback_test SOURCES address_fallback_test.cpp LABELS unit)
