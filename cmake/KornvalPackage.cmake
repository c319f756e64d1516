# Debian packages (cpack in the build folder, or `cmake --build build --target package`):
#   libkornval1     the two libraries and the collation extension
#   libkornval-dev  headers, CMake package, pkg-config file and the libraries' link names
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kornval)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Kornval developers")
set(CPACK_PACKAGE_CONTACT "Kornval developers <kornval@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Shared module library of the stock-management application")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL runtime devel)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME libkornval1)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
set(CPACK_COMPONENT_RUNTIME_DESCRIPTION "Shared module library of the stock-management application
 Shared services, goods category trees, goods selection and stock-limit dialogs over Qt 6
 Widgets, SQLite 3 and PostgreSQL, and kvgbk, the SQLite extension with the account book's
 collation GBK for tools that open a book.")
# Qt, SQLite, libpq and the C++ runtime, found by dpkg-shlibdeps; the platform library is in the
# same package.
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SHLIBDEPS ON)
# The dialogs ask for a Chinese face; without one their texts show as boxes.
set(CPACK_DEBIAN_RUNTIME_PACKAGE_RECOMMENDS fonts-wqy-microhei)

set(CPACK_DEBIAN_DEVEL_PACKAGE_NAME libkornval-dev)
set(CPACK_DEBIAN_DEVEL_PACKAGE_SECTION libdevel)
set(CPACK_COMPONENT_DEVEL_DESCRIPTION "Shared module library of the stock-management application (development files)
 Headers, the CMake package Kornval and the pkg-config file kornval for writing a host.")
# The CMake package and the pkg-config file bring Qt 6 Widgets; the headers need nothing else.
set(CPACK_DEBIAN_DEVEL_PACKAGE_DEPENDS "libkornval1 (= ${PROJECT_VERSION}), qt6-base-dev")

include(CPack)
