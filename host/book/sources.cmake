# The account-book writers (kvbook), the server books (kvpgbook, pg_book.cmake) and their
# command-line front end (kvbookgen).
# schema.sql is the one source of the schema: it is embedded into the library as a raw string.
set(KVBOOK_DIR ${CMAKE_CURRENT_LIST_DIR})
file(READ ${KVBOOK_DIR}/schema.sql KV_BOOK_SCHEMA_SQL)
string(FIND "${KV_BOOK_SCHEMA_SQL}" ")kvbook_schema\"" schema_delimiter_at)
if(NOT schema_delimiter_at EQUAL -1)
  message(FATAL_ERROR "schema.sql contains the raw-string delimiter )kvbook_schema\"")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${KVBOOK_DIR}/schema.sql)
configure_file(${KVBOOK_DIR}/schema_sql.cpp.in ${CMAKE_CURRENT_BINARY_DIR}/book/schema_sql.cpp @ONLY)

add_library(kvbook STATIC
  ${KVBOOK_DIR}/book_index_mend.cpp
  ${KVBOOK_DIR}/book_schema.cpp
  ${KVBOOK_DIR}/book_writer.cpp
  ${KVBOOK_DIR}/demo_book.cpp
  ${KVBOOK_DIR}/scale_book.cpp
  ${KVBOOK_DIR}/scale_names.cpp
  ${CMAKE_CURRENT_BINARY_DIR}/book/schema_sql.cpp
)
target_link_libraries(kvbook PRIVATE SQLite::SQLite3 kvplatform)
set_target_properties(kvbook PROPERTIES AUTOMOC OFF)

include(${KVBOOK_DIR}/pg_book.cmake)

add_executable(kvbookgen ${KVBOOK_DIR}/kvbookgen.cpp ${KVBOOK_DIR}/terminal_progress.cpp)
target_link_libraries(kvbookgen PRIVATE kvbook kvpgbook kvcli)
set_target_properties(kvbookgen PROPERTIES AUTOMOC OFF
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/book)
