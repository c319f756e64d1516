# What `cmake --install` puts in place for host developers:
#   lib/                      libkornval.so, libkvplatform.so
#   lib/kornval/kvgbk.so      the book's collations as a loadable SQLite extension, for tools
#   include/kornval/          the module's public headers and every header they include, by
#                             their path from the project root ("frame/shared_state.h")
#   lib/cmake/Kornval/        find_package(Kornval): imported targets Kornval::kornval (the module,
#                             which brings Kornval::kvplatform) and Kornval::kvplatform
#   lib/pkgconfig/kornval.pc  the same for pkg-config
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(KV_PACKAGE_VERSION ${PROJECT_VERSION})
set(KV_INSTALL_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/kornval)
set(KV_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/Kornval)

# The headers a host includes: the module's shared services, its classes, and the application
# object a host starts with. Dialog headers join when their sources are there.
set(kv_public_headers
  frame/shared_state.h frame/settings_file.h
  utilities/ff.h utilities/variant.h utilities/decimal_text.h
  controls/title_dialog.h controls/sort_tree.h controls/link_static.h
  platform/afx/app.h
)
foreach(header dialogs/select_goods_dialog.h dialogs/stock_limit_dialog.h)
  if(EXISTS ${CMAKE_SOURCE_DIR}/${header})
    list(APPEND kv_public_headers ${header})
  endif()
endforeach()

# Every project header reached from `roots` through #include "..." lines, the roots included.
function(kv_header_closure out)
  set(pending ${ARGN})
  set(found)
  while(pending)
    list(POP_FRONT pending header)
    if(header IN_LIST found)
      continue()
    endif()
    if(NOT EXISTS ${CMAKE_SOURCE_DIR}/${header})
      message(FATAL_ERROR "public header ${header} includes a header that is not in the project")
    endif()
    list(APPEND found ${header})
    set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${header})
    file(STRINGS ${CMAKE_SOURCE_DIR}/${header} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line ${lines})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" included "${line}")
      list(APPEND pending ${included})
    endforeach()
  endwhile()
  list(SORT found)
  set(${out} ${found} PARENT_SCOPE)
endfunction()

kv_header_closure(kv_installed_headers ${kv_public_headers})
foreach(header ${kv_installed_headers})
  get_filename_component(folder ${header} DIRECTORY)
  install(FILES ${CMAKE_SOURCE_DIR}/${header} DESTINATION ${KV_INSTALL_INCLUDEDIR}/${folder} COMPONENT devel)
endforeach()

foreach(target kvplatform kornval)
  target_include_directories(${target} INTERFACE $<INSTALL_INTERFACE:${KV_INSTALL_INCLUDEDIR}>)
  target_compile_features(${target} INTERFACE cxx_std_20)
  # Each finds the other in its own folder wherever the tree is put.
  set_target_properties(${target} PROPERTIES INSTALL_RPATH "$ORIGIN" VERSION ${KV_PACKAGE_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR})
endforeach()

install(TARGETS kvplatform kornval EXPORT KornvalTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime NAMELINK_COMPONENT devel)
install(TARGETS kvgbk LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/kornval COMPONENT runtime)
install(EXPORT KornvalTargets NAMESPACE Kornval:: DESTINATION ${KV_INSTALL_CMAKEDIR} COMPONENT devel)
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/KornvalConfig.cmake.in
  ${CMAKE_BINARY_DIR}/package/KornvalConfig.cmake INSTALL_DESTINATION ${KV_INSTALL_CMAKEDIR})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/package/KornvalConfigVersion.cmake
  VERSION ${KV_PACKAGE_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/package/KornvalConfig.cmake ${CMAKE_BINARY_DIR}/package/KornvalConfigVersion.cmake
  DESTINATION ${KV_INSTALL_CMAKEDIR} COMPONENT devel)
# Relocatable: the prefix is found from where the file lies (a staged or moved tree works).
file(RELATIVE_PATH KV_PC_TO_PREFIX /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
configure_file(${CMAKE_CURRENT_LIST_DIR}/kornval.pc.in ${CMAKE_BINARY_DIR}/package/kornval.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/package/kornval.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT devel)
