velomar_add_test(records_test SOURCES records_test.cpp)
