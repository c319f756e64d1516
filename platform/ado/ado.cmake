target_sources(kvplatform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/collations.cpp
  ${CMAKE_CURRENT_LIST_DIR}/column_type.cpp
  ${CMAKE_CURRENT_LIST_DIR}/connection.cpp
  ${CMAKE_CURRENT_LIST_DIR}/connection_string.cpp
  ${CMAKE_CURRENT_LIST_DIR}/field_index.cpp
  ${CMAKE_CURRENT_LIST_DIR}/field_value.cpp
  ${CMAKE_CURRENT_LIST_DIR}/key_cursor.cpp
  ${CMAKE_CURRENT_LIST_DIR}/process_state.cpp
  ${CMAKE_CURRENT_LIST_DIR}/provider_error.cpp
  ${CMAKE_CURRENT_LIST_DIR}/recordset.cpp
  ${CMAKE_CURRENT_LIST_DIR}/result_columns.cpp
  ${CMAKE_CURRENT_LIST_DIR}/row_store.cpp
  ${CMAKE_CURRENT_LIST_DIR}/row_update.cpp
  ${CMAKE_CURRENT_LIST_DIR}/statement.cpp
  ${CMAKE_CURRENT_LIST_DIR}/write_queue.cpp
)

# The PostgreSQL provider (libpq), chosen by the connection string.
include(${CMAKE_CURRENT_LIST_DIR}/pg/pg.cmake)
target_sources(kvplatform PRIVATE ${KV_PG_SOURCES})
target_link_libraries(kvplatform PRIVATE PkgConfig::LIBPQ)
