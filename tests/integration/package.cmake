# The Debian packages made from this build: lintian's verdict, then installed, run and removed
# (into the system as root). Only where Debian's packaging tools are.
find_program(DPKG_DEB dpkg-deb)
if(DPKG_DEB)
  string(REGEX MATCH "^[0-9]+" mpv_major "${MPV_VERSION}")
  velomar_add_test(package_install_test SOURCES package_install_test.cpp LABELS package
    ENVIRONMENT QTEST_FUNCTION_TIMEOUT=1800000)
  target_compile_definitions(package_install_test PRIVATE
    VELOMAR_CPACK_COMMAND="${CMAKE_CPACK_COMMAND}" VELOMAR_BUILD_DIR="${CMAKE_BINARY_DIR}"
    VELOMAR_SOURCE_DIR="${PROJECT_SOURCE_DIR}" VELOMAR_APP_ID="${VELOMAR_APP_ID}"
    VELOMAR_PROJECT_VERSION="${PROJECT_VERSION}" VELOMAR_MPV_MAJOR="${mpv_major}")
  # Everything the packages hold.
  add_dependencies(package_install_test velomar-tv velomar-demo-provider velomar-icons)
  # Building and checking the packages takes minutes on a busy machine; the system's packages
  # change under one test at a time.
  set_tests_properties(package_install_test PROPERTIES TIMEOUT 1800 RESOURCE_LOCK system_packages)
endif()
