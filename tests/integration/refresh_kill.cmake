velomar_add_test(refresh_kill_test SOURCES refresh_kill_test.cpp LABELS integration keyring FIXTURES demo_media
  LIBS Qt6::Network)
add_dependencies(refresh_kill_test velomar-bench)
# It loads both cores and the disk for over a minute: other tests' bounded waits must not share that.
set_tests_properties(refresh_kill_test PROPERTIES RUN_SERIAL TRUE)
