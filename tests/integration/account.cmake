# The account state and the logout against the demo provider, real preferences and a real cache.
velomar_add_test(account_provider_test SOURCES account_provider_test.cpp LABELS integration keyring
  FIXTURES demo_media LIBS Qt6::Network)
velomar_add_test(playlists_controller_test SOURCES playlists_controller_test.cpp LABELS integration keyring
  FIXTURES demo_media LIBS Qt6::Network)
