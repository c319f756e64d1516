/*
 * Adds a chunk when Store finds too little room left in the current one.
 */
#include "platform/vlgrid/text_arena.h"

namespace vlgrid {

size_t TextArena::Allocate(size_t bytes) {
  if (m_chunks.size() >= kMaxChunks) throw std::bad_alloc();
  if (bytes >= kOwnChunkFrom) {
    m_chunks.push_back(std::make_unique_for_overwrite<char[]>(bytes));
    m_chunkBytes += bytes;
    return m_chunks.size() - 1;
  }
  // The old chunk's unused end is given up: under 128 KiB, as this smaller text did not fit it.
  m_chunks.push_back(std::make_unique_for_overwrite<char[]>(kChunkSize));
  m_chunkBytes += kChunkSize;
  m_current = m_chunks.size() - 1;
  m_next = m_chunks.back().get();
  m_left = kChunkSize;
  return m_current;
}

}  // namespace vlgrid
