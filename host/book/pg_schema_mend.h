// What a book on a server needs beyond its tables (schema_pg.sql), made in one place for a new
// book, for a book written by an older version, and for the owner's steps:
//  - new ids follow the largest id in use, also after ids written by hand or by a tool;
//  - gbk_key(text), the code page 936 order of the embedded book as an indexable key;
//  - search_chars(text), the characters of a text, which an index of the keyword searches holds;
//  - the goods list's indexes, for every order and condition the selection dialog sends.
#pragma once

#include <string>

#include <vector>
#include "host/book/book_schema.h"

namespace book {

// The statements, in order; each may run again without harm. They need the owner's rights and
// belong in one transaction.
std::vector<std::string> ServerSchemaMendSql();

// The trigram index of the code searches, with the extension they need (a role without the
// right to create it in the database does without them).
std::vector<std::string> ServerSearchIndexSql();

// The definition of gbk_key: the bytes of the text in code page 936, a character it lacks as
// "?" and "€" as its one byte 0x80 (there as an encoding that sorts between 0x7F and the
// two-byte codes), then a zero byte and the text's UTF-8 bytes, which order texts that code page
// 936 does not tell apart, as the embedded book does. Built from the table the client converts by.
std::string GbkKeyFunctionSql();

// The definition of search_chars: the characters of a text, ASCII letters in lower case (as
// ILIKE with the "C" collation compares them), for an index that finds the texts holding a
// keyword's characters.
std::string SearchCharsFunctionSql();

// Brings the book in the database named by `connectionString` up to date, under the book's
// write lock; `error` (may be null) tells why when Refused.
MendResult MendServerBook(const std::string& connectionString, std::string* error);

}  // namespace book
