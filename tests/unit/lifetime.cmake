velomar_add_test(lifetime_test SOURCES lifetime_test.cpp)
