// The demo host: loads the module, opens its account book (the embedded default, created on
// first run) through the module's shared slots, checks it and shows what it holds.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>

#include "frame/shared_state.h"
#include <QGuiApplication>

#include "host/account_book.h"
#include "host/account_dialog.h"
#include "host/book_path.h"
#include "host/command_line.h"
#include "host/headless_tour.h"
#include "host/host_text.h"
#include "platform/ado/pg/pg_connection_string.h"
#include "platform/afx/app.h"
#include "platform/afx/qt_text.h"
#include "utilities/ff.h"

namespace {

constexpr int kExitRefused = 2;     // bad arguments, a book path the host cannot use, a refused book
constexpr int kExitException = 3;   // anything unexpected

struct Options {
  std::string bookPath = host::DefaultBookPath();
  std::optional<std::string> server;  // the connection string of a server book, given instead of a path
  bool bookGiven = false;
  std::string screenshots = "kvhost-screenshots";
};

const char kUsage[] = "usage: kvhost [--book PATH | --server CONNECTION-STRING] [--screenshots DIR]";

// The options, or the exit code when the command line ends the program (help, version, an
// error, each told already).
std::variant<Options, int> ParseOptions(int argc, char** argv) {
  QCommandLineParser parser;
  parser.setApplicationDescription(
      "The demo host of the Kornval module: opens an account book (the demo book, created on first run, "
      "unless one is named) and shows the module's trees and dialogs on it. Without a display it walks "
      "one typical use unattended and saves a screenshot of each step.");
  const QCommandLineOption book(
      "book", "Open the account book at PATH (the demo book is written there when nothing is).", "PATH");
  const QCommandLineOption server("server",
                                  "Open the book on a PostgreSQL server: \"Provider=PostgreSQL;Host=...;"
                                  "Port=...;Database=...;User=...\".",
                                  "CONNECTION-STRING");
  const QCommandLineOption screenshots("screenshots", "Save the screenshots of the headless tour into DIR.", "DIR",
                                       "kvhost-screenshots");
  parser.addOptions({book, server, screenshots});
  if (const std::optional<int> exitCode = host::ParseCommandLine(parser, "kvhost", kUsage, argc, argv))
    return *exitCode;
  const auto refuse = [](const std::string& error) {
    std::fprintf(stderr, "kvhost: %s\n%s\n", error.c_str(), kUsage);
    return kExitRefused;
  };
  if (!parser.positionalArguments().isEmpty())
    return refuse("unknown argument \"" + host::Arguments(parser).front() + "\"");
  Options options;
  options.bookGiven = parser.isSet(book);
  if (options.bookGiven) options.bookPath = host::Value(parser, book);
  if (parser.isSet(server)) options.server = host::Value(parser, server);
  options.screenshots = host::Value(parser, screenshots);
  if (options.server && options.bookGiven) return refuse("--book and --server name two books: give one");
  if (options.server && !ado::pg::NamesPostgreSql(*options.server))
    return refuse(
        "--server needs a connection string "
        "\"Provider=PostgreSQL;Host=...;Port=...;Database=...;User=...\"");
  return options;
}

// Without a display Qt's offscreen platform stands in, so the host runs on any machine.
void ChoosePlatform() {
  const bool display = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
  if (!display && !std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
}

bool Offscreen() {
  const QString platform = QGuiApplication::platformName();
  return platform == "offscreen" || platform == "minimal";
}

// The module's working directory (the folder of Kornval.ini): its name must have a code page
// 936 form, and the folder must be usable or makeable. Nothing is made yet.
bool CheckSettingsFolder(const std::string& folder, CString& gbk) {
  if (!host::GbkFileName(folder, gbk)) {
    host::ReportError("the settings folder \"" + folder + "\" has a name code page 936 cannot hold");
    return false;
  }
  std::string error;
  if (!host::CheckFolderPath(folder, &error)) {
    host::ReportError(error);
    return false;
  }
  return true;
}

// Makes the checked settings folder when missing and hands it to the module.
bool SetWorkingDirectory(const std::string& folder, const CString& gbk) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) {
    host::ReportError("cannot make the settings folder \"" + folder + "\": " + ec.message());
    return false;
  }
  KVSetDirectory(gbk);
  return true;
}

// The book named by --book: checked, and created as the demo book when missing. Only the
// default book's folders are made; a book the user named must lie in a folder that is there.
bool PrepareFileBook(const Options& options) {
  std::string error;
  switch (host::CheckBookPath(options.bookPath, !options.bookGiven, &error)) {
    case host::BookPathState::Unusable:
      host::ReportError(error);
      return false;
    case host::BookPathState::Missing:
      if (!host::CreateDemoBookAt(options.bookPath, &error)) {
        host::ReportError(error);
        return false;
      }
      std::printf("created:       %s\n", options.bookPath.c_str());
      break;
    case host::BookPathState::Existing:
      break;
  }
  return true;
}

// The book named by --server: the demo book is written there first when the database is empty.
bool OpenServerBook(const std::string& connectionString, host::BookFacts& facts) {
  std::string error;
  switch (host::OpenServerBook(connectionString, facts, &error)) {
    case host::ServerBookState::Refused:
      if (!error.empty()) host::ReportError(error);
      return false;
    case host::ServerBookState::Created:
      std::printf("created:       %s\n", connectionString.c_str());
      break;
    case host::ServerBookState::Opened:
      break;
  }
  return true;
}

int Run(const Options& options) {
  // Everything the host may refuse is checked before it makes anything.
  const std::string settingsFolder = host::DefaultSettingsFolder();
  CString gbkSettingsFolder;
  if (!CheckSettingsFolder(settingsFolder, gbkSettingsFolder)) return kExitRefused;
  if (!options.server && !PrepareFileBook(options)) return kExitRefused;
  KVCreate();
  struct Destroy {
    ~Destroy() { KVDestroy(); }
  } destroy;
  host::BookFacts facts;
  // False when the book was refused; the user has been told.
  const bool opened = options.server ? OpenServerBook(*options.server, facts) : host::OpenBook(options.bookPath, facts);
  if (!opened) return kExitRefused;
  if (!SetWorkingDirectory(settingsFolder, gbkSettingsFolder)) return kExitRefused;
  const std::string& book = options.server ? *options.server : options.bookPath;
  std::printf("account book:  %s\n", book.c_str());
  std::printf("data version:  %d\n", facts.dataVersion);
  std::printf("categories:    %ld\n", facts.categories);
  std::printf("goods:         %ld\n", facts.goods);
  std::printf("new identifier: %s\n", FF::MakeDbID().GetString());

  if (Offscreen()) return host::RunHeadlessTour(book, facts, options.screenshots);
  CAccountBookDlg dialog(book, facts);
  dialog.DoModal();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const std::variant<Options, int> parsed = ParseOptions(argc, argv);
    if (const int* exitCode = std::get_if<int>(&parsed)) return *exitCode;
    const Options& options = std::get<Options>(parsed);
    ChoosePlatform();
    CWinApp app(argc, argv, GBK("Kornval 进销存"), ":/kvhost");
    try {
      return Run(options);
    } catch (const _com_error& e) {  // a text or COM failure outside the guarded database calls
      host::ReportError(afx::ToUtf8Lossy(e.ErrorMessage()) + ": " + e.Description().Utf8());
    } catch (const std::exception& e) {
      host::ReportError(e.what());
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kvhost: %s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "kvhost: unexpected failure\n");
  }
  return kExitException;
}
