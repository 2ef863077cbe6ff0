# The home state against the demo provider and a real cache file.
velomar_add_test(home_provider_test SOURCES home_provider_test.cpp LABELS integration FIXTURES demo_media)
