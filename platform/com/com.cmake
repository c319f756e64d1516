target_sources(kvplatform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/bstr.cpp
  ${CMAKE_CURRENT_LIST_DIR}/com_error.cpp
  ${CMAKE_CURRENT_LIST_DIR}/decimal.cpp
  ${CMAKE_CURRENT_LIST_DIR}/unknown.cpp
  ${CMAKE_CURRENT_LIST_DIR}/variant.cpp
)
