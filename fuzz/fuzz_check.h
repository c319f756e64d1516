// What a fuzz target does when its oracle disagrees: prints the case and aborts, so that both
// the fuzzing engine and the corpus replay report the input as a fault.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace kvfuzz {

// The bytes with everything outside printable ASCII as \xNN.
inline std::string Escaped(std::string_view s) {
  std::string out;
  for (unsigned char c : s) {
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      out.push_back(static_cast<char>(c));
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  return out;
}

[[noreturn]] inline void Fail(const std::string& what) {
  std::fprintf(stderr, "fuzz check failed: %s\n", what.c_str());
  std::abort();
}

inline void Check(bool ok, const std::string& what) {
  if (!ok) Fail(what);
}

// Splits an input into texts at NUL bytes: the first `count` - 1 fields end at a NUL, the last
// takes the rest (NULs included). Missing fields are empty.
inline void Split(std::string_view data, std::string* fields, int count) {
  for (int i = 0; i < count - 1; ++i) {
    const std::size_t end = data.find('\0');
    fields[i] = std::string(data.substr(0, end));
    data = end == std::string_view::npos ? std::string_view() : data.substr(end + 1);
  }
  fields[count - 1] = std::string(data);
}

}  // namespace kvfuzz
