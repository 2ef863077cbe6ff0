# The real program, signed in with a password found nowhere else, leaves it in no file and no log.
velomar_add_test(no_secret_at_rest_test SOURCES no_secret_at_rest_test.cpp LABELS window integration keyring
  ENVIRONMENT QT_QPA_PLATFORM=xcb FIXTURES demo_media LIBS Qt6::Network)
