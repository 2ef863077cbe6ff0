# The master genres and the trailer's id and stream rules.
velomar_add_test(genre_mapper_test SOURCES genre_mapper_test.cpp LABELS unit)
velomar_add_test(trailer_rules_test SOURCES trailer_rules_test.cpp LABELS unit)
