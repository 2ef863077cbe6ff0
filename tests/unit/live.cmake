# Live TV: guide times and the external player launcher.
velomar_add_test(guide_time_test SOURCES guide_time_test.cpp LABELS unit)
velomar_add_test(external_player_launcher_test SOURCES external_player_launcher_test.cpp LABELS unit keyring)
