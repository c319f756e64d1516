target_sources(kvplatform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/profile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/profile_edit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/profile_files.cpp
  ${CMAKE_CURRENT_LIST_DIR}/profile_scan.cpp
  ${CMAKE_CURRENT_LIST_DIR}/profile_text.cpp
)
