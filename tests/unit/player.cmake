# The player screen's rules, without a window or media.
velomar_add_test(player_controller_test SOURCES player_controller_test.cpp LABELS unit)
