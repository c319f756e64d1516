// kvbookgen: writes account books for the benchmarks and for trying the host by hand.
//   kvbookgen demo <path>
//   kvbookgen scale <path> <categories> <goods>
//   kvbookgen copy <path> <server>
//   kvbookgen grant <server> <role>
// <path> is an SQLite file, or a server database given by its connection string
// ("Provider=PostgreSQL;Host=...;Database=..."), which must exist and hold no book yet; "copy"
// copies the SQLite book at <path> into the server database <server>. A book on a server is
// checked after writing: its rows are counted and summed up again there. The owner of the server
// database writes the book there; "grant" then gives a clerk's role what the module and the host
// need of it (pg_book.h).
#include <charconv>
#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>

#include "host/book/book_generator.h"
#include "host/book/pg_book.h"
#include "platform/ado/pg/pg_connection_string.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: kvbookgen demo <path>\n"
               "       kvbookgen scale <path> <categories> <goods>\n"
               "       kvbookgen copy <path> <server>\n"
               "       kvbookgen grant <server> <role>\n"
               "<path> may be a server database: \"Provider=PostgreSQL;Host=...;Database=...\"\n");
  return 2;
}

bool ParseCount(std::string_view text, int& value) {
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  const std::string_view command = argv[1];
  const std::string path = argv[2];
  std::string error;
  const auto start = std::chrono::steady_clock::now();
  bool ok = false;
  const bool server = ado::pg::NamesPostgreSql(path);
  book::ServerCopyReport report;
  std::string target = path;
  if (command == "demo" && argc == 3) {
    ok = server ? book::CreateDemoServerBook(path, &report, &error) : book::CreateDemoBook(path, &error);
  } else if (command == "scale" && argc == 5) {
    int categories = 0, goods = 0;
    if (!ParseCount(argv[3], categories) || !ParseCount(argv[4], goods)) return Usage();
    ok = server ? book::CreateScaleServerBook(path, categories, goods, &report, &error)
                : book::CreateScaleBook(path, categories, goods, &error);
  } else if (command == "grant" && argc == 4 && server) {
    if (!book::GrantClerk(path, argv[3], &error)) {
      std::fprintf(stderr, "kvbookgen: %s\n", error.c_str());
      return 1;
    }
    std::printf("granted the book to %s\n", argv[3]);
    return 0;
  } else if (command == "copy" && argc == 4 && !server && ado::pg::NamesPostgreSql(argv[3])) {
    target = argv[3];
    ok = book::CopyBookToServer(path, target, &report, &error);
  } else {
    return Usage();
  }
  if (!ok) {
    std::fprintf(stderr, "kvbookgen: %s\n", error.c_str());
    return 1;
  }
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  std::printf("wrote %s in %.2f s\n", target.c_str(), elapsed.count());
  if (server || target != path)
    std::printf("checked on the server: %lld System, %lld Purview, %lld Sort, %lld Goods rows, checksum %s\n",
                report.systemRows, report.purviewRows, report.sortRows, report.goodsRows, report.checksum.c_str());
  return 0;
}
