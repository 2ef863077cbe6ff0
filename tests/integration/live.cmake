# Live TV: the live state holder against the demo provider.
velomar_add_test(live_provider_test SOURCES live_provider_test.cpp LABELS integration keyring ENVIRONMENT TZ=America/New_York
  FIXTURES demo_media LIBS Qt6::Network)
