# The grid component: CVeloraGrid over a cell store, a Qt table model and a QTableView.
target_sources(kvplatform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/cell_store.cpp
  ${CMAKE_CURRENT_LIST_DIR}/grid.cpp
  ${CMAKE_CURRENT_LIST_DIR}/grid_control.cpp
  ${CMAKE_CURRENT_LIST_DIR}/grid_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/grid_view.cpp
  ${CMAKE_CURRENT_LIST_DIR}/row_fetch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/text_arena.cpp
)
