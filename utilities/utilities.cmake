target_sources(kvmodule PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/decimal_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ff.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ff_rules.cpp
)
