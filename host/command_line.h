// The command line of the host's programs (kvhost, kvbookgen): their own options and
// arguments through Qt's parser, with -h/--help and --version added.
#pragma once

#include <QCommandLineParser>
#include <optional>
#include <string>
#include <vector>

namespace host {

// Parses argv with `parser`, which holds the program's own options and arguments. Help goes to
// standard output; --version prints "<program> <version>"; an error goes to standard error with
// `usage` (its first line "usage: <program> ...") and a pointer to --help. Returns the exit code
// when the program should end here (0 after help or version, 2 after an error), else nullopt.
// An option whose value is the next argument takes no value that starts with '-': in
// "--book --screenshots x" the book is missing, not named "--screenshots" ("--book=-x" names it).
std::optional<int> ParseCommandLine(QCommandLineParser& parser, const char* program, const std::string& usage, int argc,
                                    char** argv);

// The value of `option` as the bytes the user wrote, whatever their encoding.
std::string Value(const QCommandLineParser& parser, const QCommandLineOption& option);

// The positional arguments, likewise.
std::vector<std::string> Arguments(const QCommandLineParser& parser);

}  // namespace host
