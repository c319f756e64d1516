target_sources(kvplatform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/codepage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/system_time.cpp
  ${CMAKE_CURRENT_LIST_DIR}/system_message.cpp
)
