target_sources(kvmodule PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/database_access.cpp
  ${CMAKE_CURRENT_LIST_DIR}/module_resources.cpp
  ${CMAKE_CURRENT_LIST_DIR}/settings_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/shared_state.cpp
)
