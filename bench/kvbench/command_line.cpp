/*
 * Turns argv into Options in stages: the options are declared, the raw arguments are scanned for
 * options left without a value, and only then does QCommandLineParser read them. Help and version
 * are answered next, then the values are copied and checked, and last the arguments for memory
 * children are collected. Every bad input leaves through Fail, whose 2 becomes the exit code.
 * Options may be partly filled by then, so callers should use it only after -1.
 */
#include "bench/kvbench/command_line.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringList>
#include <cstdio>
#include <vector>

namespace kvbench {
namespace {

// "N,N,..." of positive counts; false on anything else.
bool ReadCounts(const QString& text, std::vector<int>& counts) {
  // Empty parts are kept by split, so "10,,20" and an empty text are refused, as toInt fails on
  // them. Counts read before a bad part stay in the vector.
  for (const QString& part : text.split(',')) {
    bool ok = false;
    const int count = part.toInt(&ok);
    if (!ok || count <= 0) return false;
    counts.push_back(count);
  }
  return true;
}

// Gives the exit code back so that a caller can print and leave in one return statement.
int Fail(const QString& message) {
  std::fprintf(stderr, "kvbench: %s (see --help)\n", qPrintable(message));
  return 2;
}

}  // namespace

int ParseCommandLine(int argc, char** argv, Options& options) {
  QCoreApplication::setApplicationName("kvbench");
  QCoreApplication::setApplicationVersion("1.0");
  QCommandLineParser parser;
  parser.setApplicationDescription(
      "Times the module's paths that grow with the data against their floors and the typical Qt peers, "
      "on scale books made on first use (bench/README.md).");
  parser.addHelpOption();
  parser.addVersionOption();
  const QCommandLineOption books("books", "Book folder (default $KV_BENCH_BOOKS, else /tmp/kvbench-books).", "dir");
  const QCommandLineOption out("out", "JSON results file (default kvbench.json beside the program).", "file");
  const QCommandLineOption only(
      "only",
      "Run these groups alone, comma-separated (list_root, list_name, list_search, list_branch, "
      "pg_list_root, pg_list_name, pg_list_search, "
      "tree, open, walk).",
      "group");
  const QCommandLineOption server(
      "server",
      "Server of the pg_ list groups, a connection string \"Provider=PostgreSQL;Host=...\" (default "
      "$KV_PG_CONNECTION; without one they are skipped). Their books go into databases of their own there.",
      "string");
  const QCommandLineOption goods("goods", "Goods counts of the list books (default 10000,100000,1000000).", "n,n");
  const QCommandLineOption categories("categories", "Category counts of the trees and walks.", "n,n");
  const QCommandLineOption noMemory("no-memory", "Skip the memory children.");
  const QCommandLineOption quick("quick", "A smoke run on tiny books.");
  const QCommandLineOption seed("seed", "Seed of the case order (default 1).", "n");
  const QCommandLineOption profile("profile", "Run this case alone, round after round (for a profiler).", "case");
  const QCommandLineOption checkDecimals("check-decimals", "Compare the decimal display texts with the reference.");
  QCommandLineOption child("memory-child", "Internal: measure one case's memory.", "group,rows,case");
  // Left out of the help text but still parsed like the others.
  child.setFlags(QCommandLineOption::HiddenFromHelp);
  parser.addOptions(
      {books, out, only, server, goods, categories, noMemory, quick, seed, profile, checkDecimals, child});

  QStringList arguments;
  // The program name stays at index 0, where parse() expects it.
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  // QCommandLineParser takes the argument after an option as its value even when it is the next
  // option; an option left without its value is an error here instead.
  const std::vector<const QCommandLineOption*> valued{&books,      &out,  &only,    &server, &goods,
                                                      &categories, &seed, &profile, &child};
  // Only the "--name value" form is looked at, since "--name=value" carries its own value. "--out
  // --quick" stops here with "--out needs a value". A value that begins with a dash must therefore
  // be written with the equals sign.
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    const QString& arg = arguments[i];
    if (!arg.startsWith("--") || arg.contains('=')) continue;
    // An option that takes a value has to be in this list as well as in addOptions, or it would
    // swallow the option after it. Plain switches stay out.
    for (const QCommandLineOption* option : valued)
      if (option->names().contains(arg.mid(2)) && (i + 1 == arguments.size() || arguments[i + 1].startsWith('-')))
        return Fail(arg + " needs a value");
  }
  // parse() reports errors through its result, where process() would end the program itself. That
  // is why help and version are answered by hand below. A bad option beside --help still gives 2.
  if (!parser.parse(arguments)) return Fail(parser.errorText());
  if (parser.isSet("help")) {
    std::printf("%s", qPrintable(parser.helpText()));
    return 0;
  }
  if (parser.isSet("version")) {
    std::printf("kvbench %s\n", qPrintable(QCoreApplication::applicationVersion()));
    return 0;
  }
  if (!parser.positionalArguments().isEmpty()) return Fail("unexpected " + parser.positionalArguments().front());

  // An option that was not given yields an empty string, which Options takes as "use the default".
  options.books = parser.value(books).toStdString();
  options.out = parser.value(out).toStdString();
  options.only = parser.value(only).toStdString();
  options.server = parser.value(server).toStdString();
  options.profileCase = parser.value(profile).toStdString();
  // Profiling one case turns the memory children off too, even without --no-memory.
  options.memory = !parser.isSet(noMemory) && !parser.isSet(profile);
  options.quick = parser.isSet(quick);
  options.checkDecimals = parser.isSet(checkDecimals);
  // Converted only when given, so the default seed of 1 survives. Negative numbers and other text
  // fail in toUInt.
  if (parser.isSet(seed)) {
    bool ok = false;
    options.seed = parser.value(seed).toUInt(&ok);
    if (!ok) return Fail("--seed takes a number");
  }
  // ReadCounts runs only when the option was given. Otherwise the vector stays empty, which stands
  // for the standard sizes.
  if (parser.isSet(goods) && !ReadCounts(parser.value(goods), options.goods)) return Fail("--goods takes counts N,N");
  if (parser.isSet(categories) && !ReadCounts(parser.value(categories), options.categories))
    return Fail("--categories takes counts N,N");
  if (parser.isSet(child)) {
    const QStringList parts = parser.value(child).split(',');
    // One flag carries both checks: the row count is converted only if there are exactly three
    // parts, and toLong then overwrites it. "tree,500,NAME" gives group "tree", 500 rows and case
    // NAME, while a comma inside the case name would make four parts and be refused.
    bool ok = parts.size() == 3;
    if (ok) options.childRows = parts[1].toLong(&ok);
    if (!ok) return Fail("--memory-child takes GROUP,ROWS,CASE");
    options.childGroup = parts[0].toStdString();
    options.childCase = parts[2].toStdString();
  }

  // What a memory child needs to set up the same groups.
  if (!options.books.empty()) options.passOn.insert(options.passOn.end(), {"--books", options.books});
  if (options.quick) options.passOn.push_back("--quick");
  // The original text is handed on, already accepted by ReadCounts, as two separate arguments:
  // "--goods 10,20" becomes "--goods" and "10,20".
  for (const QCommandLineOption* option : {&goods, &categories})
    if (parser.isSet(*option))
      options.passOn.insert(options.passOn.end(),
                            {"--" + option->names().front().toStdString(), parser.value(*option).toStdString()});
  // Not an exit code: it tells the caller to go on.
  return -1;
}

}  // namespace kvbench
