velomar_add_test(refresh_kill_test SOURCES refresh_kill_test.cpp LABELS integration keyring FIXTURES demo_media
  LIBS Qt6::Network)
add_dependencies(refresh_kill_test velomar-bench)
