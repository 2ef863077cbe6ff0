# The search state against the demo provider and a real cache file.
velomar_add_test(search_controller_test SOURCES search_controller_test.cpp LABELS integration
  FIXTURES demo_media LIBS Qt6::Network)
