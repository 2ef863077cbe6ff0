velomar_add_test(preferences_test SOURCES preferences_test.cpp LABELS unit keyring)
velomar_add_test(watch_stores_test SOURCES watch_stores_test.cpp LABELS unit)
