target_sources(kvmodule PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/sort_records.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sort_tree.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sort_tree_build.cpp
)
