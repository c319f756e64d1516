// The data-version check. GetDbVer against its rule (six bytes; the leading decimal number), and
// DbTestAndGetVer on a real book whose DataName and DataVer rows hold the input: accepted only
// for the tag "Kornval" and a six-byte version, refused with the one message of its finding,
// the version written on acceptance only, and never the end of the process for a value read.
#include <sqlite3.h>

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "host/book/book_generator.h"
#include "platform/afx/message_box.h"
#include "platform/win32/codepage.h"
#include "utilities/ff.h"
#include "utilities/ff_rules.h"

namespace {

constexpr const char* kNotBook = "非帐簿文件。";
constexpr const char* kBadVersion = "无法识别的数据文件版本。";

// The leading number as the rule gives it: white space, optional sign, digits (six bytes at most,
// so no overflow).
int LeadingNumber(const std::string& s) {
  std::size_t i = 0;
  while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  int n = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) n = n * 10 + (s[i] - '0');
  return negative ? -n : n;
}

struct Book {
  std::string folder, path;
  sqlite3* db = nullptr;
  _ConnectionPtr connection;
  Book() {
    folder = (std::filesystem::temp_directory_path() / "kvfuzz-XXXXXX").string();
    if (!mkdtemp(folder.data())) kvfuzz::Fail("mkdtemp failed");
    path = folder + "/book.db";
    std::string error;
    if (!book::CreateEmptyBook(path, &error)) kvfuzz::Fail("cannot write a book: " + error);
    // The fixture lives for the whole run; its folder goes when the process ends.
    static std::string removeAtExit;
    removeAtExit = folder;
    std::atexit([] { std::filesystem::remove_all(removeAtExit); });
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) kvfuzz::Fail("cannot open the book");
    connection.CreateInstance("ADODB.Connection");
    connection->Open(path.c_str(), "", "", -1);
  }
  ~Book() {
    connection = nullptr;
    sqlite3_close(db);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
  // Stores the row's value: the UTF-8 form of valid code page 936 bytes, other bytes as they are.
  void Put(const char* key, const std::string& gbk, bool asInteger) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "UPDATE System SET sValue_Sys=?1 WHERE sKey_Sys=?2", -1, &st, nullptr);
    std::string utf8;
    DWORD error = 0;
    if (asInteger)
      sqlite3_bind_int64(st, 1, std::strtoll(gbk.c_str(), nullptr, 10));
    else if (win32::GbkToUtf8(gbk, utf8, error))
      sqlite3_bind_text(st, 1, utf8.data(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
    else
      sqlite3_bind_text(st, 1, gbk.data(), static_cast<int>(gbk.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, key, -1, SQLITE_STATIC);
    if (sqlite3_step(st) != SQLITE_DONE || sqlite3_changes(db) != 1) kvfuzz::Fail("cannot store the System row");
    sqlite3_finalize(st);
  }
};

// Whether a text row reads back as exactly these bytes: valid code page 936.
bool ReadsBack(const std::string& gbk) {
  std::string utf8;
  DWORD error = 0;
  return win32::GbkToUtf8(gbk, utf8, error);
}

}  // namespace

// Input: a mode byte (bit 0: DataVer stored as an integer), then the tag text, NUL, the version.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const bool versionAsInteger = data[0] & 1;
  std::string fields[2];
  kvfuzz::Split(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1), fields, 2);
  const std::string name = fields[0], versionText = fields[1].substr(0, fields[1].find('\0'));

  int version = 4711;
  const bool accepted = ff_rules::ReadDbVersion(versionText.c_str(), version);
  kvfuzz::Check(accepted == (versionText.size() == 6), "GetDbVer(\"" + kvfuzz::Escaped(versionText) + "\") " +
                                                          (accepted ? "accepted" : "refused") + " it");
  kvfuzz::Check(version == (accepted ? LeadingNumber(versionText) : 4711),
                "GetDbVer(\"" + kvfuzz::Escaped(versionText) + "\") gave version " + std::to_string(version));

  static Book* book = new Book;  // one book for the whole run, its rows rewritten per input
  book->Put("DataName", name, false);
  book->Put("DataVer", versionText, versionAsInteger);
  std::vector<std::string> shown;
  afx::SetMessageBoxHook([&](const CString& text, const CString&, UINT) {
    shown.push_back(text.ToUtf8());
    return IDOK;
  });
  version = 4711;
  const int result = FF::DbTestAndGetVer(book->connection, version);
  afx::SetMessageBoxHook({});

  const std::string what = "DbTestAndGetVer with DataName \"" + kvfuzz::Escaped(name) + "\" and DataVer \"" +
                           kvfuzz::Escaped(versionText) + "\"" + (versionAsInteger ? " as an integer" : "");
  kvfuzz::Check(result == 0 || result == 1, what + " returned " + std::to_string(result));
  kvfuzz::Check(result == 1 ? shown.empty() : shown.size() == 1, what + ": " + std::to_string(shown.size()) +
                                                                     " messages for result " + std::to_string(result));
  if (result == 0) kvfuzz::Check(version == 4711, what + " wrote the version on refusal");
  kvfuzz::Check(result == 0 || name == "Kornval", what + " accepted a tag other than Kornval");
  // An integer reads as its decimal text.
  const std::string stored =
      versionAsInteger ? std::to_string(std::strtoll(versionText.c_str(), nullptr, 10)) : versionText;
  if (name == "Kornval" && (versionAsInteger || ReadsBack(versionText))) {
    const bool six = stored.size() == 6;
    kvfuzz::Check(result == six, what + (six ? " refused" : " accepted") + " the version");
    if (six) kvfuzz::Check(version == LeadingNumber(stored), what + " gave version " + std::to_string(version));
    else kvfuzz::Check(shown[0] == kBadVersion, what + " showed \"" + shown[0] + "\"");
  }
  if (name != "Kornval" && ReadsBack(name))
    kvfuzz::Check(shown.size() == 1 && shown[0] == kNotBook, what + " did not say it is no account book");
  return 0;
}
