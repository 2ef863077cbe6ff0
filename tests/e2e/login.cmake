# The sign-in form in the real program, against the demo provider.
velomar_add_test(login_window_test SOURCES login_window_test.cpp
  LABELS window keyring integration ENVIRONMENT QT_QPA_PLATFORM=xcb FIXTURES demo_media)
