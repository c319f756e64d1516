# Account books on a PostgreSQL server (kvpgbook): copying an SQLite book there, the demo and
# scale books. schema_pg.sql is embedded as a raw string, as schema.sql is.
set(KVPGBOOK_DIR ${CMAKE_CURRENT_LIST_DIR})
file(READ ${KVPGBOOK_DIR}/schema_pg.sql KV_BOOK_SCHEMA_PG_SQL)
string(FIND "${KV_BOOK_SCHEMA_PG_SQL}" ")kvbook_schema\"" schema_pg_delimiter_at)
if(NOT schema_pg_delimiter_at EQUAL -1)
  message(FATAL_ERROR "schema_pg.sql contains the raw-string delimiter )kvbook_schema\"")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${KVPGBOOK_DIR}/schema_pg.sql)
configure_file(${KVPGBOOK_DIR}/pg_schema_sql.cpp.in ${CMAKE_CURRENT_BINARY_DIR}/book/pg_schema_sql.cpp @ONLY)
find_package(PkgConfig REQUIRED)
pkg_check_modules(LIBPQ REQUIRED IMPORTED_TARGET libpq)

add_library(kvpgbook STATIC
  ${KVPGBOOK_DIR}/pg_book.cpp
  ${KVPGBOOK_DIR}/pg_book_copy.cpp
  ${KVPGBOOK_DIR}/pg_grant.cpp
  ${KVPGBOOK_DIR}/pg_link.cpp
  ${KVPGBOOK_DIR}/pg_schema_mend.cpp
  ${CMAKE_CURRENT_BINARY_DIR}/book/pg_schema_sql.cpp
)
target_link_libraries(kvpgbook PUBLIC kvbook PRIVATE kvplatform SQLite::SQLite3 PkgConfig::LIBPQ)
set_target_properties(kvpgbook PROPERTIES AUTOMOC OFF)
