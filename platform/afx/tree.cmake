target_sources(kvplatform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/image_list.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tree_ctrl.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tree_item_delegate.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tree_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tree_store.cpp
)
