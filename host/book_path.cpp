/*
 * Judges a path from file status and access rights alone; only CreateDemoBookAt changes the disk.
 * Both checks make the path absolute, ask StatusOf what is there and, for a missing target, let
 * WhyNotMakeable climb to the nearest existing folder. A reason travels back as plain text, empty
 * meaning none, and the caller wraps it into the full message. The answers hold for the moment of
 * the check, so creating the book can still fail and reports its own error.
 */
#include "host/book_path.h"

#include <limits.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>
#include <vector>

#include "host/book/book_generator.h"

namespace host {
namespace fs = std::filesystem;
namespace {

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

// The result is false in each case, so a caller can set the message and return in one statement.
bool Fail(std::string* error, const std::string& text) {
  if (error) *error = text;
  return false;
}

// The status of `p`; `ok` false when the system could not tell (no right, a loop, a name too long).
fs::file_status StatusOf(const fs::path& p, std::error_code& ec) {
  ec.clear();
  fs::file_status st = fs::status(p, ec);
  if (ec && st.type() == fs::file_type::not_found) ec.clear();  // plainly not there
  return st;
}

std::string ErrnoText() { return std::error_code(errno, std::generic_category()).message(); }

// Whether `target`, which is not there, can be made: the names below its nearest existing
// folder fit the file system and that folder may be written. Its own folder must be there
// unless `mayMakeFolders`. An empty result when it can.
std::string WhyNotMakeable(const fs::path& target, bool mayMakeFolders) {
  fs::path folder = target.parent_path();
  // The target's own name comes first, so its length is checked too, and more than one entry means
  // that at least one folder is missing.
  std::vector<std::string> missing{target.filename().string()};
  std::error_code ec;
  // The callers pass an absolute path, so the climb ends at the root at the latest.
  for (;;) {
    const fs::file_status fst = StatusOf(folder, ec);
    if (ec) return ec.message();
    if (fs::exists(fst)) {
      if (!fs::is_directory(fst)) return Quoted(folder.string()) + " is not a folder";
      break;
    }
    missing.push_back(folder.filename().string());
    folder = folder.parent_path();
  }
  // A result of -1 means no limit or no answer; the length test is then skipped.
  const long nameMax = ::pathconf(folder.c_str(), _PC_NAME_MAX);
  for (const std::string& name : missing)
    if (nameMax > 0 && static_cast<long>(name.size()) > nameMax) return "a name in the path is too long";
  // PATH_MAX counts the closing zero byte, so a path of exactly that many bytes is already too
  // long.
  if (target.string().size() >= PATH_MAX) return "the path is too long";
  if (!mayMakeFolders && missing.size() > 1)
    return "the folder " + Quoted(target.parent_path().string()) + " does not exist";
  // Making an entry in a folder takes the right to search it as well as the right to write it.
  if (::access(folder.c_str(), W_OK | X_OK) != 0)
    return "the folder " + Quoted(folder.string()) + " cannot be written: " + ErrnoText();
  return {};
}

}  // namespace

BookPathState CheckBookPath(const std::string& path, bool mayMakeFolders, std::string* error) {
  auto unusable = [&](const std::string& why) {
    Fail(error, "cannot use the account book " + Quoted(path) + ": " + why);
    return BookPathState::Unusable;
  };
  if (path.empty()) return unusable("the path is empty");
  if (path.size() >= PATH_MAX) return unusable("the path is too long");
  std::error_code ec;
  const fs::path target = fs::absolute(fs::path(path), ec);
  if (ec) return unusable(ec.message());
  const fs::file_status st = StatusOf(target, ec);
  if (ec) return unusable(ec.message());
  if (fs::exists(st)) {
    if (!fs::is_regular_file(st)) return unusable("it is not a file");
    if (::access(target.c_str(), R_OK | W_OK) != 0) return unusable(ErrnoText());
    return BookPathState::Existing;
  }
  // A path ending in a slash has no file name, so it cannot become a book.
  if (!target.has_filename()) return unusable("the path names a folder");
  const std::string why = WhyNotMakeable(target, mayMakeFolders);
  return why.empty() ? BookPathState::Missing : unusable(why);
}

bool CheckFolderPath(const std::string& folder, std::string* error) {
  auto refuse = [&](const std::string& why) {
    return Fail(error, "cannot use the settings folder " + Quoted(folder) + ": " + why);
  };
  if (folder.empty()) return refuse("the path is empty");
  if (folder.size() >= PATH_MAX) return refuse("the path is too long");
  std::error_code ec;
  fs::path target = fs::absolute(fs::path(folder), ec);
  if (ec) return refuse(ec.message());
  if (!target.has_filename()) target = target.parent_path();  // "a/b/" names the folder b
  const fs::file_status st = StatusOf(target, ec);
  if (ec) return refuse(ec.message());
  if (fs::exists(st)) {
    if (!fs::is_directory(st)) return refuse("it is not a folder");
    if (::access(target.c_str(), R_OK | W_OK | X_OK) != 0) return refuse(ErrnoText());
    return true;
  }
  const std::string why = WhyNotMakeable(target, true);
  return why.empty() || refuse(why);
}

bool CreateDemoBookAt(const std::string& path, std::string* error) {
  std::error_code ec;
  const fs::path target = fs::absolute(fs::path(path), ec);
  if (ec) return Fail(error, ec.message());
  std::vector<fs::path> made;  // deepest last
  // Parents go to the front: for /x/a/b/book with only /x there, the list is /x/a, then /x/a/b,
  // the order in which they can be made.
  for (fs::path folder = target.parent_path(); !fs::exists(folder, ec) && !ec; folder = folder.parent_path())
    made.insert(made.begin(), folder);
  for (const fs::path& folder : made) {
    if (!fs::create_directory(folder, ec) && ec) break;
  }
  // Taken before the cleanup below, because the remove calls overwrite ec.
  std::string why = ec ? ec.message() : std::string();
  if (!ec && book::CreateDemoBook(target.string(), &why)) return true;
  for (auto it = made.rbegin(); it != made.rend(); ++it) fs::remove(*it, ec);  // only if still empty
  return Fail(error, "cannot create the demo book " + Quoted(path) + ": " + why);
}

}  // namespace host
