// TextArena: the bytes of the grid's cell texts, in large chunks that never move.
//
// A stored text is a length prefix (7 bits per byte, low bits first) followed by the bytes, so a
// cell needs a single pointer. Texts are never freed one by one: a replaced or dropped text stays
// as garbage until the owner rebuilds the arena (see CellStore::Compact).
#pragma once

#include <cstddef>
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
  const char* Store(std::string_view text);
  static std::string_view Read(const char* stored);
  // Bytes that Store took for the text, prefix included.
  static size_t Footprint(std::string_view text);

  size_t ChunkBytes() const { return m_chunkBytes; }

 private:
  static constexpr size_t kChunkSize = size_t{1} << 20;
  // Texts larger than this get a chunk of their own, so chunks waste little at their ends.
  static constexpr size_t kOwnChunkFrom = kChunkSize / 8;

  char* Allocate(size_t bytes);

  std::vector<std::unique_ptr<char[]>> m_chunks;
  char* m_next = nullptr;
  size_t m_left = 0;
  size_t m_chunkBytes = 0;
};

}  // namespace vlgrid
