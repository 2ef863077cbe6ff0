# The movies and series browsing state against the demo provider and a real cache file.
velomar_add_test(catalogue_browser_test SOURCES catalogue_browser_test.cpp LABELS integration
  FIXTURES demo_media)
velomar_add_test(movie_detail_test SOURCES movie_detail_test.cpp LABELS integration FIXTURES demo_media)
velomar_add_test(series_detail_test SOURCES series_detail_test.cpp LABELS integration FIXTURES demo_media)
