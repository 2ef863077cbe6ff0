find_package(ZLIB REQUIRED)
velomar_add_test(http_client_test SOURCES http_client_test.cpp LIBS ZLIB::ZLIB)
velomar_add_test(api_constants_test SOURCES api_constants_test.cpp)
