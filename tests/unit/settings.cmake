# The settings screen's and the preference dialogs' rules.
velomar_add_test(settings_dialogs_test SOURCES settings_dialogs_test.cpp LABELS unit keyring)
