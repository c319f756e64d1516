// One pass over the bytes of a settings file, fed in pieces, that finds the first section of a
// name and a key in it, with the offsets a write needs to edit the file. What it keeps is
// bounded whatever the file holds: names are compared as they go by, and of the value only its
// first `keep` bytes are kept. Lines end at LF, CR LF, CR CR LF or CR (format in profile.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/win32/types.h"

namespace win32::profile {

struct ScanResult {
  // The line end of the file's first line, which new lines get; LF when it has none.
  std::string_view lineEnd = "\n";
  bool sectionFound = false;
  uint64_t sectionBegin = 0;  // offset of the header line
  uint64_t sectionEnd = 0;    // offset of the next header line, or the end of the file
  uint64_t insertAt = 0;      // just after the section's last key line, or after its header
  bool insertNeedsLineEnd = false;  // the line before `insertAt` is the file's last, without end
  bool keyFound = false;
  uint64_t keyBegin = 0, keyEnd = 0;      // the key's line, its line end included
  uint64_t valueBegin = 0, valueEnd = 0;  // the value's text after leading blanks, to the line end
  std::string valueHead;                  // the first bytes of [valueBegin, valueEnd)
  uint64_t valueTrimmed = 0;              // length without trailing blanks
  char valueLast = 0;                     // its last non-blank byte
  // Meaningful after a scan that read to the end (the section was not found):
  uint64_t size = 0;
  bool lastLineOpen = false;  // the last line has no line end
};

class Scanner {
 public:
  // `key` empty: only the section is looked for. `keep`: bytes of the value to keep (at least 2).
  Scanner(std::string_view section, std::optional<std::string_view> key, size_t keep);
  // Takes the next bytes of the file; false once the scan has what it needs.
  bool Feed(std::string_view bytes);
  // The end of the file.
  void Finish();
  const ScanResult& result() const { return m_result; }

  // The value as a read gives it: without surrounding blanks and a pair of matching quotes,
  // stopped at a NUL byte, and at most what was kept (`keep` - 1 bytes are always there).
  std::string_view ValueText() const;
  // The leading decimal number of that text (after blanks, with sign, wrapping modulo 2^32);
  // nullopt when the text is empty.
  std::optional<UINT> ValueNumber() const;

 private:
  // A name as it streams by, without surrounding blanks; it can only match a name of `limit`
  // bytes, so it keeps no more than that.
  class Name {
   public:
    void Reset(size_t limit);
    void Add(char c);
    bool Matches(std::string_view wanted) const;

   private:
    size_t m_limit = 0;
    std::string m_text, m_blanks;
    bool m_started = false, m_blanksOver = false, m_tooLong = false;
  };
  enum class Mode { Start, Skip, Header, Key, Value };

  void Byte(char c);
  void EndText();
  void EndLine(uint64_t end, std::string_view style);
  void ValueByte(char c);

  std::string_view m_section;
  std::optional<std::string_view> m_key;
  size_t m_keep;
  ScanResult m_result;

  uint64_t m_pos = 0;  // offset of the next byte
  int m_bomMatched = 0;
  bool m_bomDone = false;
  bool m_done = false;
  bool m_inSection = false;
  bool m_sawLineEnd = false;

  // The current line.
  Mode m_mode = Mode::Start;
  uint64_t m_lineBegin = 0, m_textEnd = 0;
  int m_pendingCr = 0;  // the text ended at a CR (1) or CR CR (2); more may belong to its line end
  bool m_afterLead = false;
  bool m_isHeader = false, m_isKey = false, m_isWantedKey = false, m_valueStarted = false;
  Name m_name;

  // The value's number as it streams by.
  enum class Number { Blanks, Sign, Digits, Done };
  Number m_number = Number::Blanks;
  bool m_firstQuote = false, m_negative = false;
  UINT m_magnitude = 0;
};

}  // namespace win32::profile
