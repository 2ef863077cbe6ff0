# The whole guide: imported from the demo provider into a real cache file.
velomar_add_test(guide_import_test SOURCES guide_import_test.cpp LABELS integration keyring FIXTURES demo_media
  LIBS Qt6::Network)
