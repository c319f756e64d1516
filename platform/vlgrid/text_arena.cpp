#include "platform/vlgrid/text_arena.h"

#include <cstring>

namespace vlgrid {

namespace {
size_t PrefixBytes(size_t length) {
  size_t n = 1;
  while (length >= 0x80) {
    length >>= 7;
    ++n;
  }
  return n;
}
}  // namespace

size_t TextArena::Footprint(std::string_view text) {
  return text.empty() ? 0 : PrefixBytes(text.size()) + text.size();
}

const char* TextArena::Store(std::string_view text) {
  if (text.empty()) return nullptr;
  char* out = Allocate(Footprint(text));
  char* p = out;
  for (size_t length = text.size();; length >>= 7) {
    const unsigned char low = length & 0x7F;
    if (length < 0x80) {
      *p++ = static_cast<char>(low);
      break;
    }
    *p++ = static_cast<char>(low | 0x80);
  }
  std::memcpy(p, text.data(), text.size());
  return out;
}

std::string_view TextArena::Read(const char* stored) {
  if (!stored) return {};
  size_t length = 0;
  int shift = 0;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(stored);
  for (;; shift += 7) {
    const unsigned char b = *p++;
    length |= static_cast<size_t>(b & 0x7F) << shift;
    if (!(b & 0x80)) break;
  }
  return {reinterpret_cast<const char*>(p), length};
}

char* TextArena::Allocate(size_t bytes) {
  if (bytes >= kOwnChunkFrom) {
    m_chunks.push_back(std::make_unique_for_overwrite<char[]>(bytes));
    m_chunkBytes += bytes;
    return m_chunks.back().get();
  }
  if (bytes > m_left) {
    m_chunks.push_back(std::make_unique_for_overwrite<char[]>(kChunkSize));
    m_chunkBytes += kChunkSize;
    m_next = m_chunks.back().get();
    m_left = kChunkSize;
  }
  char* out = m_next;
  m_next += bytes;
  m_left -= bytes;
  return out;
}

}  // namespace vlgrid
