# Parental control's pure rules.
velomar_add_test(parental_rules_test SOURCES parental_rules_test.cpp LABELS unit)
