# The application shell: routes, interface strings and settings, the splash screen's account check.
velomar_add_test(app_router_test SOURCES app_router_test.cpp LABELS unit)
velomar_add_test(settings_strings_test SOURCES settings_strings_test.cpp LABELS unit keyring)
target_compile_definitions(settings_strings_test PRIVATE
  VELOMAR_TS_FILE="${PROJECT_SOURCE_DIR}/src/core/constants/translations/velomar_ar.ts")
velomar_add_test(splash_controller_test SOURCES splash_controller_test.cpp LABELS unit keyring)
# The command line's rules, and the built program answering without a display.
velomar_add_test(command_line_test SOURCES command_line_test.cpp LABELS unit)
target_compile_definitions(command_line_test PRIVATE VELOMAR_PROJECT_VERSION="${PROJECT_VERSION}")
add_dependencies(command_line_test velomar-tv)
# Where the paging keys lead in lists and grids.
velomar_add_test(list_keys_test SOURCES list_keys_test.cpp LABELS unit)
