// TextArena: the bytes of the grid's cell texts, in large chunks that never move.
//
// A stored text is a length prefix (7 bits per byte, low bits first) followed by the bytes, so a
// cell needs a single pointer. Texts are never freed one by one: a replaced or dropped text stays
// as garbage until the owner rebuilds the arena (see CellStore::Compact).
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

namespace vlgrid {

class TextArena {
 public:
  TextArena() = default;
  TextArena(TextArena&&) noexcept = default;
  TextArena& operator=(TextArena&&) noexcept = default;

  // Copies the text; the result stays valid until the arena is destroyed or cleared. The empty
  // text is stored as null.
  const char* Store(std::string_view text) {
    if (text.empty()) return nullptr;
    const size_t bytes = Footprint(text);
    char* out = bytes <= m_left ? m_next : Allocate(bytes);
    if (out == m_next) {
      m_next += bytes;
      m_left -= bytes;
    }
    char* p = out;
    size_t length = text.size();
    for (; length >= 0x80; length >>= 7) *p++ = static_cast<char>((length & 0x7F) | 0x80);
    *p++ = static_cast<char>(length);
    std::memcpy(p, text.data(), text.size());
    return out;
  }
  static std::string_view Read(const char* stored) {
    if (!stored) return {};
    const auto* p = reinterpret_cast<const unsigned char*>(stored);
    size_t length = 0;
    for (int shift = 0;; shift += 7) {
      const unsigned char b = *p++;
      length |= static_cast<size_t>(b & 0x7F) << shift;
      if (!(b & 0x80)) break;
    }
    return {reinterpret_cast<const char*>(p), length};
  }
  // Bytes that Store takes for the text, prefix included.
  static size_t Footprint(std::string_view text) {
    if (text.empty()) return 0;
    size_t prefix = 1;
    for (size_t length = text.size(); length >= 0x80; length >>= 7) ++prefix;
    return prefix + text.size();
  }

  size_t ChunkBytes() const { return m_chunkBytes; }

 private:
  static constexpr size_t kChunkSize = size_t{1} << 20;
  // Texts larger than this get a chunk of their own, so chunks waste little at their ends.
  static constexpr size_t kOwnChunkFrom = kChunkSize / 8;

  // Room for `bytes` when the current chunk has too little: a fresh chunk (which becomes the
  // current one) or, for a large text, a chunk of its own.
  char* Allocate(size_t bytes);

  std::vector<std::unique_ptr<char[]>> m_chunks;
  char* m_next = nullptr;
  size_t m_left = 0;
  size_t m_chunkBytes = 0;
};

}  // namespace vlgrid
