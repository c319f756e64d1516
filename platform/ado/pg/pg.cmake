# The PostgreSQL provider of the data layer, over Debian's libpq (libpq-dev).
find_package(PkgConfig REQUIRED)
pkg_check_modules(LIBPQ REQUIRED IMPORTED_TARGET libpq)
set(KV_PG_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/key_list_parameter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pg_connection_string.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pg_error.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pg_recordset.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pg_session.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pg_session_ahead.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sql_translation.cpp
)
