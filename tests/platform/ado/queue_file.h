// The writers' queue file beside a book as the tests see it: "<book>-lock", whose first eight
// bytes count the tickets drawn so far (platform/ado/write_queue.h).
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <string>

namespace adotest {

// The tickets drawn so far; 0 while there is no queue file.
inline std::int64_t TicketsDrawn(const std::string& book) {
  std::int64_t drawn = 0;
  const int fd = ::open((book + "-lock").c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  if (::pread(fd, &drawn, sizeof drawn, 0) != static_cast<ssize_t>(sizeof drawn)) drawn = 0;
  ::close(fd);
  return drawn;
}

// Whether a writer holds the lock of the file's first byte, which it holds while it draws its
// ticket.
inline bool DrawingTicket(const std::string& book) {
  const int fd = ::open((book + "-lock").c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct flock lock = {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 1;
  const bool held = ::fcntl(fd, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
  ::close(fd);
  return held;
}

// Overwrites the start of the queue file with `bytes`, as damage would.
inline bool DamageQueueFile(const std::string& book, const std::string& bytes) {
  const int fd = ::open((book + "-lock").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const bool written = ::pwrite(fd, bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size());
  return ::close(fd) == 0 && written;
}

}  // namespace adotest
