# The app installed into a fresh prefix, checked with the desktops' own validators.
string(JOIN " " icon_sizes ${VELOMAR_ICON_SIZES})
velomar_add_test(desktop_install_test SOURCES desktop_install_test.cpp LABELS install)
target_compile_definitions(desktop_install_test PRIVATE
  VELOMAR_CMAKE_COMMAND="${CMAKE_COMMAND}" VELOMAR_BUILD_DIR="${CMAKE_BINARY_DIR}"
  VELOMAR_SOURCE_DIR="${PROJECT_SOURCE_DIR}" VELOMAR_APP_ID="${VELOMAR_APP_ID}"
  VELOMAR_ICON_SIZES="${icon_sizes}")
# Everything `cmake --install` copies.
add_dependencies(desktop_install_test velomar-tv velomar-demo-provider velomar-icons)
