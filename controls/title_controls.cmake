target_sources(kvmodule PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/link_static.cpp
  ${CMAKE_CURRENT_LIST_DIR}/title_dialog.cpp
)
