target_sources(kvmodule PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/select_goods_basket.cpp
  ${CMAKE_CURRENT_LIST_DIR}/select_goods_dialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/select_goods_list.cpp
  ${CMAKE_CURRENT_LIST_DIR}/select_goods_search.cpp
  ${CMAKE_CURRENT_LIST_DIR}/select_goods_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/select_goods_tree.cpp
)
