#include "platform/win32/codepage.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <new>
#include <stdexcept>

namespace win32 {
namespace {

// Forward: index (lead << 8 | trail) for two-byte codes, the byte itself for single bytes;
// value the UTF-16 code unit, 0 when unmapped. Reverse: code unit -> GBK code (one or two bytes
// packed as lead << 8 | trail, or the single byte), 0 when unmapped.
struct Tables {
  std::array<char16_t, 65536> toUnicode{};
  std::array<std::uint16_t, 65536> toGbk{};
};

// Built once, by the first conversion of the process.
[[gnu::noinline]] const Tables* BuildTables() {
  auto* t = new Tables;
  iconv_t cd = iconv_open("UTF-16LE", "CP936");
  if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv has no CP936");
  auto convert = [&](const char* in, size_t inLen) -> char16_t {
    char16_t unit[4] = {};
    char* src = const_cast<char*>(in);
    char* dst = reinterpret_cast<char*>(unit);
    size_t srcLeft = inLen, dstLeft = sizeof unit;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) == static_cast<size_t>(-1) || srcLeft != 0 ||
        sizeof unit - dstLeft != 2)
      return 0;
    return unit[0];
  };
  for (int b = 1; b < 0x100; ++b) {
    char c = static_cast<char>(b);
    if (char16_t u = convert(&c, 1)) t->toUnicode[b] = u;
  }
  for (int lead = 0x81; lead <= 0xFE; ++lead)
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
      const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
      if (char16_t u = convert(pair, 2)) t->toUnicode[lead << 8 | trail] = u;
    }
  iconv_close(cd);
  for (int code = 0xFFFF; code > 0; --code)  // lower codes win when two map to one character
    if (char16_t u = t->toUnicode[code]) t->toGbk[u] = static_cast<std::uint16_t>(code);
  return t;
}

inline const Tables& tables() {
  static const Tables* const t = BuildTables();
  return *t;
}

// Decodes one character of GBK at `s[i]`; returns the code unit or 0 on an invalid sequence.
inline char16_t DecodeGbk(const Tables& t, std::string_view s, size_t& i) {
  const auto c = static_cast<unsigned char>(s[i]);
  if (c < 0x80) {
    ++i;
    return c;  // byte 0 maps to U+0000 and is passed through by the callers
  }
  if (IsGbkLeadByte(c) && i + 1 < s.size()) {
    const auto trail = static_cast<unsigned char>(s[i + 1]);
    if (char16_t u = t.toUnicode[c << 8 | trail]) {
      i += 2;
      return u;
    }
    return 0;
  }
  if (char16_t u = t.toUnicode[c]) {
    ++i;
    return u;
  }
  return 0;
}

inline void AppendGbk(std::string& out, std::uint16_t code) {
  if (code > 0xFF) out.push_back(static_cast<char>(code >> 8));
  out.push_back(static_cast<char>(code & 0xFF));
}

inline bool EncodeGbk(const Tables& t, std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
    return true;
  }
  if (cp > 0xFFFF) return false;
  const std::uint16_t code = t.toGbk[cp];
  if (code == 0) return false;
  AppendGbk(out, code);
  return true;
}

// Strict UTF-8 decoding: no overlong forms, no surrogates, nothing above U+10FFFF.
inline bool DecodeUtf8(std::string_view s, size_t& i, char32_t& cp) {
  const auto c = static_cast<unsigned char>(s[i]);
  if (c < 0x80) {
    cp = c;
    ++i;
    return true;
  }
  int extra;
  char32_t min;
  if ((c & 0xE0) == 0xC0) {
    extra = 1, cp = c & 0x1F, min = 0x80;
  } else if ((c & 0xF0) == 0xE0) {
    extra = 2, cp = c & 0x0F, min = 0x800;
  } else if ((c & 0xF8) == 0xF0) {
    extra = 3, cp = c & 0x07, min = 0x10000;
  } else {
    return false;
  }
  if (i + static_cast<size_t>(extra) >= s.size()) return false;
  for (int k = 1; k <= extra; ++k) {
    const auto cc = static_cast<unsigned char>(s[i + k]);
    if ((cc & 0xC0) != 0x80) return false;
    cp = (cp << 6) | (cc & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
  i += extra + 1;
  return true;
}

// True when no byte has its high bit set: a short text in two overlapping loads, a long one a
// word at a time.
inline bool IsAscii(std::string_view s) {
  const char* p = s.data();
  const std::size_t n = s.size();
  constexpr std::uint64_t kHigh8 = 0x8080808080808080u;
  constexpr std::uint32_t kHigh4 = 0x80808080u;
  if (n >= 8) {
    std::uint64_t word, last;
    for (std::size_t i = 0; i + 8 <= n; i += 8) {
      std::memcpy(&word, p + i, 8);
      if (word & kHigh8) return false;
    }
    std::memcpy(&last, p + n - 8, 8);
    return !(last & kHigh8);
  }
  if (n >= 4) {
    std::uint32_t first, last;
    std::memcpy(&first, p, 4);
    std::memcpy(&last, p + n - 4, 4);
    return !((first | last) & kHigh4);
  }
  unsigned char bits = 0;
  for (std::size_t i = 0; i < n; ++i) bits |= static_cast<unsigned char>(p[i]);
  return bits < 0x80;
}

template <class F>
bool Guarded(DWORD& error, F&& body) {
  try {
    if (body()) return true;
    error = ERROR_NO_UNICODE_TRANSLATION;
  } catch (const std::bad_alloc&) {
    error = ERROR_NOT_ENOUGH_MEMORY;
  }
  return false;
}

}  // namespace

// The converters below write into a buffer sized for the worst case and cut it to the length
// written: no per-byte growth on the hot path of every field read.

bool GbkToUtf8(std::string_view gbk, std::string& out, DWORD& error) {
  return Guarded(error, [&] {
    if (IsAscii(gbk)) {  // field names and most SQL: no growth, no scratch buffer
      out.assign(gbk);
      return true;
    }
    const Tables& t = tables();
    out.resize(gbk.size() * 3);  // a single byte may become a three-byte character (0x80)
    char* o = out.data();
    for (size_t i = 0; i < gbk.size();) {
      const auto c = static_cast<unsigned char>(gbk[i]);
      if (c < 0x80) {
        *o++ = static_cast<char>(c);
        ++i;
        continue;
      }
      const char16_t u = DecodeGbk(t, gbk, i);
      if (u == 0) return false;
      if (u < 0x800) {
        *o++ = static_cast<char>(0xC0 | (u >> 6));
        *o++ = static_cast<char>(0x80 | (u & 0x3F));
      } else {
        *o++ = static_cast<char>(0xE0 | (u >> 12));
        *o++ = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        *o++ = static_cast<char>(0x80 | (u & 0x3F));
      }
    }
    out.resize(static_cast<size_t>(o - out.data()));
    return true;
  });
}

namespace {

// UTF-8 to GBK into a buffer sized once: no character takes more bytes in GBK than in UTF-8, and
// a "?" replaces at least one byte. `Lossy` writes "?" for a broken byte or a character GBK
// lacks; otherwise either fails the conversion. A short text is converted on the stack and then
// copied, so that a result that fits the string's own buffer allocates nothing (field values read
// row after row are mostly such texts).
// The code point of a three-byte character whose bytes are the low 24 bits of `w`, lead lowest
// (the form already checked).
inline unsigned ThreeByteCodePoint(std::uint32_t w) {
  return (w & 0x0Fu) << 12 | (w >> 2 & 0xFC0u) | (w >> 16 & 0x3Fu);
}

template <bool Lossy>
bool Utf8ToGbkInto(std::string_view utf8, std::string& out, DWORD& error) {
  return Guarded(error, [&] {
    // All ASCII (codes, digits, most of SQL): the bytes as they stand.
    if (IsAscii(utf8)) {
      out.clear();  // clear and append: a shorter path than assign, which allows for overlap
      out.append(utf8);
      return true;
    }
    const Tables& t = tables();
    char scratch[256];
    const bool small = utf8.size() <= sizeof scratch;
    if (!small) out.resize(utf8.size());
    char* const begin = small ? scratch : out.data();
    // Restricted: a byte stored through `o` cannot change the input or the table, so nothing is
    // loaded again after each store.
    char* __restrict o = begin;
    const unsigned char* __restrict p = reinterpret_cast<const unsigned char*>(utf8.data());
    const unsigned char* const end = p + utf8.size();
    const std::uint16_t* __restrict toGbk = t.toGbk.data();
    while (p < end) {
      // A run of three-byte characters, the form of every Chinese character, decoded in line:
      // a name is mostly one such run. The lead and both continuation bytes are checked at once;
      // the table has no code for a surrogate, so only the overlong forms need a check of their own.
      // Two characters from one load while eight bytes remain, their codes stored at once.
      while (std::endian::native == std::endian::little && end - p >= 8) {
        std::uint64_t w;
        std::memcpy(&w, p, 8);
        if ((w & 0xC0C0F0C0C0F0u) != 0x8080E08080E0u) break;
        const unsigned first = ThreeByteCodePoint(static_cast<std::uint32_t>(w));
        const unsigned second = ThreeByteCodePoint(static_cast<std::uint32_t>(w >> 24));
        const std::uint16_t a = toGbk[first], b = toGbk[second];
        if (a <= 0xFF || b <= 0xFF || first < 0x800 || second < 0x800) break;
        const std::uint32_t both = static_cast<std::uint32_t>(a >> 8 | (a & 0xFF) << 8) |
                                   static_cast<std::uint32_t>(b >> 8 | (b & 0xFF) << 8) << 16;
        std::memcpy(o, &both, 4);
        o += 4;
        p += 6;
      }
      while (end - p >= 3) {
        std::uint32_t w;  // the three bytes, lead lowest; a fourth byte above them is ignored
        if (std::endian::native == std::endian::little && end - p >= 4) std::memcpy(&w, p, 4);
        else w = std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16;
        if ((w & 0xC0C0F0u) != 0x8080E0u) break;
        const unsigned cp = ThreeByteCodePoint(w);
        const std::uint16_t code = toGbk[cp];
        if (code <= 0xFF || cp < 0x800) break;
        o[0] = static_cast<char>(code >> 8);
        o[1] = static_cast<char>(code & 0xFF);
        o += 2;
        p += 3;
      }
      if (p == end) break;
      const unsigned char c = *p;
      if (c < 0x80) {
        *o++ = static_cast<char>(c);
        ++p;
        continue;
      }
      size_t i = static_cast<size_t>(p - reinterpret_cast<const unsigned char*>(utf8.data()));
      char32_t cp;
      if (!DecodeUtf8(utf8, i, cp)) {
        if constexpr (!Lossy) return false;
        *o++ = '?';
        ++p;
        continue;
      }
      p = reinterpret_cast<const unsigned char*>(utf8.data()) + i;
      const std::uint16_t code = cp > 0xFFFF ? 0 : t.toGbk[cp];
      if (code == 0) {
        if constexpr (!Lossy) return false;
        *o++ = '?';
        continue;
      }
      if (code > 0xFF) *o++ = static_cast<char>(code >> 8);
      *o++ = static_cast<char>(code & 0xFF);
    }
    if (small) {
      out.clear();
      out.append(scratch, static_cast<size_t>(o - scratch));
    } else {
      out.resize(static_cast<size_t>(o - begin));
      out.shrink_to_fit();  // a text kept for long (an item's name) holds no spare room
    }
    return true;
  });
}

}  // namespace

bool Utf8ToGbk(std::string_view utf8, std::string& out, DWORD& error) { return Utf8ToGbkInto<false>(utf8, out, error); }

bool GbkToUtf16(std::string_view gbk, std::u16string& out, DWORD& error) {
  return Guarded(error, [&] {
    const Tables& t = tables();
    out.clear();
    out.reserve(gbk.size());
    for (size_t i = 0; i < gbk.size();) {
      if (gbk[i] == '\0') {
        out.push_back(u'\0');
        ++i;
        continue;
      }
      const char16_t u = DecodeGbk(t, gbk, i);
      if (u == 0) return false;
      out.push_back(u);
    }
    return true;
  });
}

bool Utf16ToGbk(std::u16string_view utf16, std::string& out, DWORD& error) {
  return Guarded(error, [&] {
    const Tables& t = tables();
    out.clear();
    out.reserve(utf16.size() * 2);
    for (char16_t u : utf16)
      if (!EncodeGbk(t, out, u)) return false;
    return true;
  });
}

bool Utf8ToGbkLossy(std::string_view utf8, std::string& out, DWORD& error) {
  return Utf8ToGbkInto<true>(utf8, out, error);
}

bool Utf16ToGbkLossy(std::u16string_view utf16, std::string& out, DWORD& error) {
  return Guarded(error, [&] {
    const Tables& t = tables();
    out.clear();
    out.reserve(utf16.size() * 2);
    for (size_t i = 0; i < utf16.size(); ++i) {
      const char16_t u = utf16[i];
      // A surrogate pair is one character: one "?".
      if (u >= 0xD800 && u <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 && utf16[i + 1] <= 0xDFFF) ++i;
      if (!EncodeGbk(t, out, u)) out.push_back('?');
    }
    return true;
  });
}

namespace {

// Sort key of one character: its code page 936 code with a single byte in the high half (a single
// byte never equals a lead byte, so keys compare as the byte strings do); "?" for characters
// without a form and for bytes that start no valid UTF-8 character.
inline std::uint16_t GbkKey(const Tables& t, std::string_view s, size_t& i) {
  const auto c = static_cast<unsigned char>(s[i]);
  if (c < 0x80) {
    ++i;
    return static_cast<std::uint16_t>(c << 8);
  }
  char32_t cp;
  if (!DecodeUtf8(s, i, cp)) {
    ++i;
    return '?' << 8;
  }
  const std::uint16_t code = cp > 0xFFFF ? 0 : t.toGbk[cp];
  if (code == 0) return '?' << 8;
  return code > 0xFF ? code : static_cast<std::uint16_t>(code << 8);
}

}  // namespace

int CompareGbkOrder(std::string_view a, std::string_view b) {
  size_t i = 0, j = 0;
  // ASCII is the same in both encodings: compare bytes until the first non-ASCII byte.
  while (i < a.size() && j < b.size()) {
    const auto ca = static_cast<unsigned char>(a[i]), cb = static_cast<unsigned char>(b[j]);
    if ((ca | cb) >= 0x80) break;
    if (ca != cb) return ca < cb ? -1 : 1;
    ++i, ++j;
  }
  if (i < a.size() && j < b.size()) {
    const Tables& t = tables();
    while (i < a.size() && j < b.size()) {
      const std::uint16_t ka = GbkKey(t, a, i), kb = GbkKey(t, b, j);
      if (ka != kb) return ka < kb ? -1 : 1;
    }
  }
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  // Equal as code page 936 texts: distinct texts (® and ?) still need an order of their own.
  const int tie = a.compare(b);
  return tie < 0 ? -1 : tie > 0 ? 1 : 0;
}

}  // namespace win32
