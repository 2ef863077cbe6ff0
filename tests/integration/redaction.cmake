# Credentials kept out of log lines and on-screen errors, with the demo provider failing requests.
velomar_add_test(redaction_test SOURCES redaction_test.cpp LABELS integration keyring FIXTURES demo_media)
