#include "host/command_line.h"

#include <cstdio>

#include "host/version.h"

namespace host {
namespace {

// Arguments pass through the parser as Latin-1: every byte is one character, so a path comes
// back byte for byte, whatever the caller's locale, and option names (ASCII) still match.
QString Text(const char* bytes) { return QString::fromLatin1(bytes); }
std::string Bytes(const QString& text) { return text.toLatin1().toStdString(); }

// The first option among `argv` that takes a value and is followed by another option instead.
std::optional<std::string> OptionMissingItsValue(const QCommandLineParser& parser, int argc, char** argv) {
  for (int i = 1; i + 1 < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--") break;
    if (arg.rfind("--", 0) != 0 || arg.find('=') != std::string::npos || argv[i + 1][0] != '-') continue;
    // An option without a value has no values; one with a value took the next argument.
    if (parser.values(Text(arg.c_str() + 2)).contains(Text(argv[i + 1]))) return arg;
  }
  return std::nullopt;
}

}  // namespace

std::optional<int> ParseCommandLine(QCommandLineParser& parser, const char* program, const std::string& usage, int argc,
                                    char** argv) {
  const QCommandLineOption help(QStringList{"h", "help"}, "Show this help and exit.");
  const QCommandLineOption version("version", "Show the version and exit.");
  parser.addOption(help);
  parser.addOption(version);
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << Text(argv[i]);
  std::string error;
  if (!parser.parse(arguments)) {
    error = Bytes(parser.errorText());
  } else if (const std::optional<std::string> option = OptionMissingItsValue(parser, argc, argv)) {
    error = "Missing value after '" + *option + "'.";
  }
  if (!error.empty()) {
    std::fprintf(stderr, "%s: %s\n%s\nTry '%s --help' for more.\n", program, error.c_str(), usage.c_str(), program);
    return 2;
  }
  if (parser.isSet(help)) {
    // Without an application object the parser does not know the program's name.
    std::string text = Bytes(parser.helpText());
    if (const size_t at = text.find("<executable_name>"); at != std::string::npos)
      text.replace(at, sizeof("<executable_name>") - 1, program);
    std::fputs(text.c_str(), stdout);
    return 0;
  }
  if (parser.isSet(version)) {
    std::printf("%s %s\n", program, KORNVAL_VERSION);
    return 0;
  }
  return std::nullopt;
}

std::string Value(const QCommandLineParser& parser, const QCommandLineOption& option) {
  return Bytes(parser.value(option));
}

std::vector<std::string> Arguments(const QCommandLineParser& parser) {
  std::vector<std::string> out;
  for (const QString& argument : parser.positionalArguments()) out.push_back(Bytes(argument));
  return out;
}

}  // namespace host
