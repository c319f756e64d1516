#include "platform/vlgrid/text_arena.h"

namespace vlgrid {

char* TextArena::Allocate(size_t bytes) {
  if (bytes >= kOwnChunkFrom) {
    m_chunks.push_back(std::make_unique_for_overwrite<char[]>(bytes));
    m_chunkBytes += bytes;
    return m_chunks.back().get();
  }
  m_chunks.push_back(std::make_unique_for_overwrite<char[]>(kChunkSize));
  m_chunkBytes += kChunkSize;
  m_next = m_chunks.back().get();
  m_left = kChunkSize;
  return m_next;
}

}  // namespace vlgrid
