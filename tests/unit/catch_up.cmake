# The catch-up dialog's rules on programme tables; device time is UTC, the server's zone is not.
velomar_add_test(catch_up_controller_test SOURCES catch_up_controller_test.cpp LABELS unit ENVIRONMENT TZ=UTC)
