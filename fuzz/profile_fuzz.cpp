// The settings-file reader and writer on a random file. A write either refuses (returns 0 and
// leaves the file byte for byte as it was) or succeeds, and then the key reads back as written
// (less the blanks and the one pair of quotes the file format strips), other keys read as before,
// no second section of that name appears, and writing the same value again changes nothing.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "platform/win32/codepage.h"
#include "platform/win32/profile.h"

namespace {

std::string g_path;

void Store(const std::string& content) {
  std::ofstream out(g_path, std::ios::binary | std::ios::trunc);
  out << content;
}

std::string Load() {
  std::ifstream in(g_path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string Read(const std::string& section, const std::string& key, std::size_t room) {
  std::vector<char> buffer(room + 2);
  const DWORD n = GetPrivateProfileStringA(section.c_str(), key.c_str(), "\x01missing", buffer.data(),
                                           static_cast<DWORD>(buffer.size()), g_path.c_str());
  std::string got(buffer.data());
  kvfuzz::Check(n == got.size(), "GetPrivateProfileStringA counted " + std::to_string(n) + " for \"" +
                                     kvfuzz::Escaped(got) + "\"");
  GetPrivateProfileIntA(section.c_str(), key.c_str(), 7, g_path.c_str());
  return got;
}

bool Blank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && Blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && Blank(s.back())) s.remove_suffix(1);
  return s;
}

// The value as a reader gives it back: blanks around it and one pair of enclosing quotes dropped.
std::string AsRead(std::string_view v) {
  v = Trimmed(v);
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) v = v.substr(1, v.size() - 2);
  return std::string(v);
}

char Fold(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Section names compared as the format compares them: ASCII letters without case, the trail
// byte of a code page 936 pair exactly.
std::string FoldedName(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    out.push_back(Fold(s[i]));
    if (win32::IsGbkLeadByte(static_cast<unsigned char>(s[i])) && i + 1 < s.size()) out.push_back(s[++i]);
  }
  return out;
}

// How many header lines name the section. CR, LF and CR LF end lines; a UTF-8 byte order mark
// at the start of the file is no part of the first line; ']' as a trail byte closes nothing.
int Headers(std::string_view content, std::string_view section) {
  if (content.substr(0, 3) == "\xEF\xBB\xBF") content.remove_prefix(3);
  const std::string wanted = FoldedName(Trimmed(section));
  int count = 0;
  std::size_t start = 0;
  while (start <= content.size()) {
    std::size_t end = content.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = content.size();
    std::string_view line = content.substr(start, end - start);
    while (!line.empty() && Blank(line.front())) line.remove_prefix(1);
    if (!line.empty() && line.front() == '[') {
      for (std::size_t i = 1; i < line.size(); ++i) {
        if (line[i] == ']') {
          if (FoldedName(Trimmed(line.substr(1, i - 1))) == wanted) ++count;
          break;
        }
        if (win32::IsGbkLeadByte(static_cast<unsigned char>(line[i])) && i + 1 < line.size()) ++i;
      }
    }
    if (end == content.size()) break;
    start = end + (content.compare(end, 2, "\r\n") == 0 ? 2 : 1);
  }
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string folder = (std::filesystem::temp_directory_path() / "kvfuzz-XXXXXX").string();
  if (!mkdtemp(folder.data())) kvfuzz::Fail("mkdtemp failed");
  g_path = folder + "/Kornval.ini";
  std::atexit([] { std::filesystem::remove_all(std::filesystem::path(g_path).parent_path()); });
  return 0;
}

// Input: section, NUL, key, NUL, value, NUL, then the file's content (any bytes).
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string f[4];
  kvfuzz::Split(std::string_view(reinterpret_cast<const char*>(data), size), f, 4);
  const std::string &section = f[0], &key = f[1], &value = f[2], &content = f[3];
  const std::string what = "write [" + kvfuzz::Escaped(section) + "] " + kvfuzz::Escaped(key) + "=" +
                           kvfuzz::Escaped(value) + " into \"" + kvfuzz::Escaped(content) + "\"";
  const std::size_t room = size + 16;
  Store(content);
  const std::string otherKey = Read(section, key + "x", room), otherSection = Read(section + "x", key, room);
  Read(section, key, room);

  if (!WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(), g_path.c_str())) {
    kvfuzz::Check(Load() == content, what + ": refused, yet the file changed");
    return 0;
  }
  const std::string written = Load();
  const std::string back = Read(section, key, room);
  kvfuzz::Check(back == AsRead(value), what + ": reads back \"" + kvfuzz::Escaped(back) + "\" from \"" +
                                           kvfuzz::Escaped(written) + "\"");
  kvfuzz::Check(Read(section, key + "x", room) == otherKey && Read(section + "x", key, room) == otherSection,
                what + ": another key changed, file now \"" + kvfuzz::Escaped(written) + "\"");
  const int before = Headers(content, section), after = Headers(written, section);
  kvfuzz::Check(after <= (before > 1 ? before : 1), what + ": " + std::to_string(after) +
                                                        " sections of that name, file now \"" +
                                                        kvfuzz::Escaped(written) + "\"");
  kvfuzz::Check(WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(), g_path.c_str()) &&
                    Load() == written,
                what + ": writing the same value again changed the file");
  return 0;
}
