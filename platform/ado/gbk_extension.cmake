# kvgbk.so: the loadable SQLite extension with the book's collations, built from the data layer's
# own sources. Tools load it into their own process, which has no sanitizer runtime, so it is
# built without the sanitizers.
add_library(kvgbk MODULE
  ${CMAKE_CURRENT_LIST_DIR}/gbk_extension.cpp
  ${CMAKE_CURRENT_LIST_DIR}/collations.cpp
  ${CMAKE_SOURCE_DIR}/platform/win32/codepage.cpp
)
target_compile_definitions(kvgbk PRIVATE KV_SQLITE_EXTENSION)
target_include_directories(kvgbk PRIVATE ${SQLite3_INCLUDE_DIRS})
set_target_properties(kvgbk PROPERTIES PREFIX "" AUTOMOC OFF CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
foreach(property COMPILE_OPTIONS LINK_OPTIONS)
  get_target_property(options kvgbk ${property})
  if(options)
    list(FILTER options EXCLUDE REGEX "sanitize")
    set_target_properties(kvgbk PROPERTIES ${property} "${options}")
  endif()
endforeach()
target_link_options(kvgbk PRIVATE -Wl,--no-undefined)
