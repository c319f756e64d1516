target_sources(kvplatform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/balloon_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/msg_tip.cpp
)
