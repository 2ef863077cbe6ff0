# Live TV: guide times.
velomar_add_test(guide_time_test SOURCES guide_time_test.cpp LABELS unit)
