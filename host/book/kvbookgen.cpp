// kvbookgen: writes account books for the benchmarks and for trying the host by hand.
//   kvbookgen demo <path>
//   kvbookgen scale <path> <categories> <goods>
//   kvbookgen copy <path> <server>
//   kvbookgen mend <path>
//   kvbookgen grant <server> <role>
// <path> is an SQLite file, or a server database given by its connection string
// ("Provider=PostgreSQL;Host=...;Database=..."), which must exist and hold no book yet; "copy"
// copies the SQLite book at <path> into the server database <server>. A book on a server is
// checked after writing: its rows are counted and summed up again there. The owner of the server
// database writes the book there; "grant" then gives a clerk's role what the module and the host
// need of it (pg_book.h), and "mend" brings a book an older version wrote up to date, on a server
// or in a file (nothing of the book is lost).
#include <charconv>
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/book/book_generator.h"
#include "host/book/book_schema.h"
#include "host/book/pg_book.h"
#include "host/book/pg_schema_mend.h"
#include "host/book/terminal_progress.h"
#include "host/command_line.h"
#include "platform/ado/pg/pg_connection_string.h"

namespace {

const char kUsage[] =
    "usage: kvbookgen demo <path>\n"
    "       kvbookgen scale <path> <categories> <goods>\n"
    "       kvbookgen copy <path> <server>\n"
    "       kvbookgen mend <path>\n"
    "       kvbookgen grant <server> <role>\n"
    "<path> may be a server database: \"Provider=PostgreSQL;Host=...;Database=...\"";

int Usage() {
  std::fprintf(stderr, "%s\n", kUsage);
  return 2;
}

bool ParseCount(std::string_view text, int& value) {
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

int Generate(const std::vector<std::string>& args) {
  if (args.size() < 2) return Usage();
  const std::string_view command = args[0];
  const std::string& path = args[1];
  std::string error;
  if (command == "mend") {
    if (args.size() != 2) return Usage();
    constexpr int kWaitForWritersMs = 10000;  // a book file's writers
    const book::MendResult result = ado::pg::NamesPostgreSql(path)
                                        ? book::MendServerBook(path, &error)
                                        : book::MendBookIndexes(path, kWaitForWritersMs, &error);
    switch (result) {
      case book::MendResult::Current:
        std::printf("the book is up to date\n");
        return 0;
      case book::MendResult::Mended:
        std::printf("the book was brought up to date\n");
        return 0;
      case book::MendResult::NoBook:
        std::fprintf(stderr, "kvbookgen: the database holds no book\n");
        return 1;
      case book::MendResult::Refused:
        std::fprintf(stderr, "kvbookgen: %s\n", error.c_str());
        return 1;
    }
  }
  const auto start = std::chrono::steady_clock::now();
  bool ok = false;
  const bool server = ado::pg::NamesPostgreSql(path);
  book::ServerCopyReport report;
  std::string target = path;
  book::TerminalProgress terminal;
  const book::Progress progress = std::ref(terminal);
  if (command == "demo" && args.size() == 2) {
    ok = server ? book::CreateDemoServerBook(path, &report, &error) : book::CreateDemoBook(path, &error);
  } else if (command == "scale" && args.size() == 4) {
    int categories = 0, goods = 0;
    if (!ParseCount(args[2], categories) || !ParseCount(args[3], goods)) return Usage();
    ok = server ? book::CreateScaleServerBook(path, categories, goods, &report, &error, progress)
                : book::CreateScaleBook(path, categories, goods, &error, progress);
  } else if (command == "grant" && args.size() == 3 && server) {
    if (!book::GrantClerk(path, args[2], &error)) {
      std::fprintf(stderr, "kvbookgen: %s\n", error.c_str());
      return 1;
    }
    std::printf("granted the book to %s\n", args[2].c_str());
    return 0;
  } else if (command == "copy" && args.size() == 3 && !server && ado::pg::NamesPostgreSql(args[2])) {
    target = args[2];
    ok = book::CopyBookToServer(path, target, &report, &error, progress);
  } else {
    return Usage();
  }
  terminal.Clear();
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

}  // namespace

int main(int argc, char** argv) {
  try {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Writes account books for the benchmarks and for trying the host by hand; a book is never overwritten.\n"
        "  demo <path>                         the demo book, a small shop of about three hundred goods\n"
        "  scale <path> <categories> <goods>   a large generated book for the benchmarks\n"
        "  copy <path> <server>                the SQLite book at <path> copied into a server database\n"
        "<path> may be a server database: \"Provider=PostgreSQL;Host=...;Database=...\"");
    parser.addPositionalArgument("command", "demo, scale or copy, with its arguments.", "<command> <path> ...");
    if (const std::optional<int> exitCode = host::ParseCommandLine(parser, "kvbookgen", kUsage, argc, argv))
      return *exitCode;
    return Generate(host::Arguments(parser));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kvbookgen: %s\n", e.what());
  }
  return 3;
}
