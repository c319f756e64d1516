/*
 * Parses a settings file byte by byte and records where the wanted section, key and value lie,
 * without keeping the file. Feed strips a byte order mark and passes the other bytes to Byte,
 * which sorts out line ends and drives the per-line mode; EndText fixes where a value stops, and
 * EndLine decides what the finished line was. Finish must follow the last Feed when the end of the
 * file is reached, as it closes an open last line and section. Once m_done is set the scan stops,
 * and result fields for later parts of the file are not filled in.
 */
#include "platform/win32/profile_scan.h"

#include <algorithm>

#include "platform/win32/profile_text.h"

namespace win32::profile {
namespace {

constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";

bool IsQuote(char c) { return c == '"' || c == '\''; }

}  // namespace

void Scanner::Name::Reset(size_t limit) {
  m_limit = limit;
  m_text.clear();
  m_blanks.clear();
  m_started = m_blanksOver = m_tooLong = false;
}

// Holds at most m_limit bytes, the wanted name's length, since a longer name can't match. Blanks
// wait in m_blanks until more text proves them inner: with limit 4, "ab c  " stores "ab c", drops
// the trailing blanks and still matches, while "ab c  d" sets m_tooLong.
void Scanner::Name::Add(char c) {
  if (m_tooLong) return;
  if (IsBlank(c)) {
    if (!m_started) return;
    if (m_text.size() + m_blanks.size() < m_limit) m_blanks += c;
    else m_blanksOver = true;  // matters only if more of the name follows
    return;
  }
  m_started = true;
  if (m_blanksOver || m_text.size() + m_blanks.size() >= m_limit) {
    m_tooLong = true;
    return;
  }
  m_text += m_blanks;
  m_blanks.clear();
  m_text += c;
}

bool Scanner::Name::Matches(std::string_view wanted) const { return !m_tooLong && NamesEqual(m_text, wanted); }

Scanner::Scanner(std::string_view section, std::optional<std::string_view> key, size_t keep)
    : m_section(section), m_key(key), m_keep(std::max<size_t>(keep, 2)) {}

bool Scanner::Feed(std::string_view bytes) {
  for (char c : bytes) {
    if (m_done) return false;
    if (!m_bomDone) {
      // A byte order mark at the very start is no part of the first line.
      if (c == kByteOrderMark[m_bomMatched]) {
        ++m_pos;
        if (++m_bomMatched == 3) {
          m_bomDone = true;
          m_lineBegin = m_pos;
        }
        continue;
      }
      // The bytes so far only began like a mark. Rewinding m_pos and replaying them through Byte
      // gives them their true offsets, even when they came in an earlier chunk.
      m_bomDone = true;
      m_pos = 0;
      for (int i = 0; i < m_bomMatched && !m_done; ++i) Byte(kByteOrderMark[i]);
      if (m_done) return false;
    }
    Byte(c);
  }
  return !m_done;
}

void Scanner::Finish() {
  if (!m_bomDone) {
    m_bomDone = true;
    m_pos = 0;
    for (int i = 0; i < m_bomMatched && !m_done; ++i) Byte(kByteOrderMark[i]);
  }
  if (m_done) return;
  if (m_pendingCr == 2) {
    EndLine(m_pos - 1, "\r");
    if (m_done) return;
    m_textEnd = m_pos - 1;
  }
  if (m_pendingCr != 0) {
    m_pendingCr = 0;
    EndLine(m_pos, "\r");
  } else if (m_pos > m_lineBegin) {
    m_textEnd = m_pos;
    EndText();
    EndLine(m_pos, {});
  }
  if (m_done) return;
  if (m_inSection) m_result.sectionEnd = m_pos;
  m_result.size = m_pos;
}

void Scanner::Byte(char c) {
  const uint64_t at = m_pos++;
  if (m_pendingCr == 2) {  // CR CR so far
    // With "a" CR CR "b", b is at offset 3: the first line ends at 2 and the empty one at 3. With
    // LF in place of b, a single line ends at 4.
    m_pendingCr = 0;
    if (c == '\n') {
      EndLine(at + 1, "\r\r\n");
      return;
    }
    // The first CR ended the line, the second an empty one, unless a LF follows it.
    EndLine(at - 1, "\r");
    if (m_done) return;
    m_textEnd = at - 1;
    m_pendingCr = 1;
  }
  if (m_pendingCr == 1) {
    m_pendingCr = 0;
    if (c == '\n') {
      EndLine(at + 1, "\r\n");
      return;
    }
    if (c == '\r') {
      m_pendingCr = 2;
      return;
    }
    EndLine(at, "\r");
    if (m_done) return;
  }
  if (c == '\n' || c == '\r') {
    m_textEnd = at;
    // The value's text ends before the CR or LF, but after a CR EndLine must wait to learn whether
    // a LF belongs to it.
    EndText();
    if (c == '\n') EndLine(at + 1, "\n");
    else m_pendingCr = 1;
    return;
  }
  switch (m_mode) {
    case Mode::Start:
      if (IsBlank(c)) return;
      if (c == '[') {
        if (m_inSection) {  // the wanted section ends here
          m_result.sectionEnd = m_lineBegin;
          m_done = true;
          return;
        }
        m_isHeader = true;
        m_mode = Mode::Header;
        m_name.Reset(m_section.size());
        return;
      }
      if (c == ';' || !m_inSection) {
        m_mode = Mode::Skip;
        return;
      }
      m_mode = Mode::Key;
      m_name.Reset(m_key ? m_key->size() : 0);
      [[fallthrough]];
    case Mode::Key:
      if (c != '=') {  // '=' is never the second byte of a pair
        m_name.Add(c);
        return;
      }
      m_isKey = true;
      if (m_key && !m_result.keyFound && m_name.Matches(*m_key)) {
        m_isWantedKey = true;
        m_mode = Mode::Value;
      } else {
        m_mode = Mode::Skip;
      }
      return;
    case Mode::Header:
      if (m_afterLead) {  // the second byte of a pair, even when it is ']'
        m_afterLead = false;
        m_name.Add(c);
        return;
      }
      if (c == ']') {
        m_mode = Mode::Skip;
        return;
      }
      m_afterLead = IsLead(c);
      m_name.Add(c);
      return;
    case Mode::Value:
      ValueByte(c);
      return;
    case Mode::Skip:
      return;
  }
}

void Scanner::ValueByte(char c) {
  if (!m_valueStarted) {
    if (IsBlank(c)) return;
    m_valueStarted = true;
    m_result.valueBegin = m_pos - 1;
  }
  const uint64_t length = m_pos - m_result.valueBegin;
  if (m_result.valueHead.size() < m_keep) m_result.valueHead += c;
  if (!IsBlank(c)) {
    // Only non-blank bytes move the trimmed length, so trailing blanks fall away without a buffer,
    // and the value's last byte is known even when valueHead is full.
    m_result.valueTrimmed = length;
    m_result.valueLast = c;
  }
  if (length == 1 && IsQuote(c)) {
    m_firstQuote = true;  // the number starts after it, if the value is quoted
    return;
  }
  switch (m_number) {
    case Number::Blanks:
      if (IsBlank(c)) return;
      m_number = Number::Sign;
      [[fallthrough]];
    case Number::Sign:
      m_number = Number::Digits;
      if (c == '-' || c == '+') {
        m_negative = c == '-';
        return;
      }
      [[fallthrough]];
    case Number::Digits:
      if (c >= '0' && c <= '9') m_magnitude = m_magnitude * 10u + static_cast<UINT>(c - '0');
      else m_number = Number::Done;
      return;
    case Number::Done:
      return;
  }
}

void Scanner::EndText() {
  if (m_mode == Mode::Value) {
    // An empty value gets a zero-length range at the end of its line, so a write puts the new text
    // after the blanks that follow '='.
    if (!m_valueStarted) m_result.valueBegin = m_textEnd;
    m_result.valueEnd = m_textEnd;
  }
}

void Scanner::EndLine(uint64_t end, std::string_view style) {
  const bool hasEnd = !style.empty();
  if (hasEnd && !m_sawLineEnd) {
    m_result.lineEnd = style;
    m_sawLineEnd = true;
  }
  // A header is judged at the end of its line, so "[name" without the closing bracket counts as
  // well.
  if (m_isHeader) {
    if (!m_result.sectionFound && m_name.Matches(m_section)) {
      m_result.sectionFound = true;
      m_result.sectionBegin = m_lineBegin;
      m_result.insertAt = end;
      m_result.insertNeedsLineEnd = !hasEnd;
      m_inSection = true;
    }
  } else if (m_isKey && m_inSection) {
    // In "[a]" LF "x=1" LF LF, insertAt goes from 4 to 8, ahead of the closing blank line.
    m_result.insertAt = end;
    m_result.insertNeedsLineEnd = !hasEnd;
    if (m_isWantedKey) {
      m_result.keyFound = true;
      m_result.keyBegin = m_lineBegin;
      m_result.keyEnd = end;
      m_done = true;
    }
  }
  m_result.lastLineOpen = !hasEnd;
  m_lineBegin = end;
  m_mode = Mode::Start;
  m_afterLead = m_isHeader = m_isKey = m_isWantedKey = m_valueStarted = false;
}

std::string_view Scanner::ValueText() const {
  const ScanResult& r = m_result;
  std::string_view head = r.valueHead;
  // valueTrimmed and valueLast describe the whole value, so the closing quote is seen even if
  // valueHead is cut. For 'abc' the trimmed length is 5, end is 4 and the text is abc. A quote
  // character alone stays as it is.
  const bool quoted = r.valueTrimmed >= 2 && IsQuote(head[0]) && r.valueLast == head[0];
  const uint64_t end = quoted ? r.valueTrimmed - 1 : r.valueTrimmed;
  std::string_view text = head.substr(0, static_cast<size_t>(std::min<uint64_t>(end, head.size())));
  if (quoted) text.remove_prefix(1);
  return text.substr(0, text.find('\0'));
}

std::optional<UINT> Scanner::ValueNumber() const {
  if (ValueText().empty()) return std::nullopt;
  const ScanResult& r = m_result;
  const bool quoted = m_firstQuote && r.valueTrimmed >= 2 && r.valueLast == r.valueHead[0];
  if (m_firstQuote && !quoted) return 0u;  // a lone quote is no number
  // Unsigned subtraction gives the int's bits: -5 becomes 4294967291.
  return m_negative ? 0u - m_magnitude : m_magnitude;
}

}  // namespace win32::profile
