// TextArena: the bytes of the grid's cell texts, in large chunks that never move.
//
// A stored text is a length prefix (7 bits per byte, low bits first) followed by the bytes, and
// is named by a 32-bit reference, so a cell needs 4 bytes: the chunk's number plus one in the
// high 12 bits, the offset in the chunk in the low 20, and 0 for the empty text. The arena holds
// up to 4095 chunks of 1 MiB (a text of 128 KiB or more takes one of its own); storing beyond
// that raises std::bad_alloc. Texts are never freed one by one: a replaced or dropped text stays
// as garbage until the owner rebuilds the arena (see CellStore::Compact).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>
#include <vector>

namespace vlgrid {

using TextRef = std::uint32_t;

class TextArena {
 public:
  TextArena() = default;
  TextArena(TextArena&&) noexcept = default;
  TextArena& operator=(TextArena&&) noexcept = default;

  // Copies the text; the reference stays valid until the arena is destroyed or replaced. The
  // empty text is 0.
  TextRef Store(std::string_view text) {
    if (text.empty()) return 0;
    const size_t bytes = Footprint(text);
    size_t chunk = m_current;
    char* out = m_next;
    if (bytes <= m_left) {
      m_next += bytes;
      m_left -= bytes;
    } else {
      chunk = Allocate(bytes);
      out = m_chunks[chunk].get();
      if (chunk == m_current) {
        m_next = out + bytes;
        m_left -= bytes;
      }
    }
    char* p = out;
    size_t length = text.size();
    for (; length >= 0x80; length >>= 7) *p++ = static_cast<char>((length & 0x7F) | 0x80);
    *p++ = static_cast<char>(length);
    std::memcpy(p, text.data(), text.size());
    return static_cast<TextRef>((chunk + 1) << kOffsetBits | static_cast<size_t>(out - m_chunks[chunk].get()));
  }
  std::string_view Read(TextRef ref) const {
    if (!ref) return {};
    const auto* p = reinterpret_cast<const unsigned char*>(m_chunks[(ref >> kOffsetBits) - 1].get()) +
                    (ref & kOffsetMask);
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
  static constexpr unsigned kOffsetBits = 20;
  static constexpr TextRef kOffsetMask = (TextRef{1} << kOffsetBits) - 1;
  static constexpr size_t kMaxChunks = (size_t{1} << (32 - kOffsetBits)) - 1;
  static constexpr size_t kChunkSize = size_t{1} << kOffsetBits;
  // Texts larger than this get a chunk of their own, so chunks waste little at their ends.
  static constexpr size_t kOwnChunkFrom = kChunkSize / 8;

  // The number of a chunk with room for `bytes` at its start when the current chunk has too
  // little: a fresh chunk (which becomes the current one, m_left its whole size) or, for a large
  // text, a chunk of its own.
  size_t Allocate(size_t bytes);

  std::vector<std::unique_ptr<char[]>> m_chunks;
  size_t m_current = 0;  // the chunk m_next points into
  char* m_next = nullptr;
  size_t m_left = 0;
  size_t m_chunkBytes = 0;
};

}  // namespace vlgrid
