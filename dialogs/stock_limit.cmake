target_sources(kvmodule PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/stock_limit_dialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/stock_limit_text.cpp
)
