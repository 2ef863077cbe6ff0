# The series detail's reading of seasons and episodes.
velomar_add_test(series_episodes_test SOURCES series_episodes_test.cpp LABELS unit)
