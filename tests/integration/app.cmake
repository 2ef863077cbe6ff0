velomar_add_test(wake_lock_test SOURCES wake_lock_test.cpp LABELS integration keyring)
