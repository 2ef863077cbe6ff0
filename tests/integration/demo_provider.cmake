# The demo provider's media are made once, before every test that declares FIXTURES demo_media.
add_test(NAME demo_media_setup COMMAND velomar-demo-provider --prepare-media)
set_tests_properties(demo_media_setup PROPERTIES FIXTURES_SETUP demo_media LABELS integration TIMEOUT 300)

velomar_add_test(demo_provider_test SOURCES demo_provider_test.cpp LABELS integration FIXTURES demo_media
  LIBS Qt6::Network Qt6::Gui)
