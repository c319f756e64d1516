#include "platform/ado/write_queue.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

namespace ado::detail {
namespace {

constexpr off_t kCounterBytes = 8;     // the next ticket, at offset 0
constexpr off_t kSlotOffset = 4096;    // lock byte of ticket t: kSlotOffset + t % kSlots
constexpr std::int64_t kSlots = 65536; // more than there can ever be waiters at once

off_t SlotOf(std::int64_t ticket) { return kSlotOffset + static_cast<off_t>(ticket % kSlots); }

// An open-file-description lock on [start, start + length); `wait` blocks until it is granted.
bool LockRange(int fd, short type, off_t start, off_t length, bool wait) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = start;
  lock.l_len = length;
  for (;;) {
    if (::fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &lock) == 0) return true;
    if (errno != EINTR) return false;
  }
}

void Unlock(int fd, off_t start, off_t length) { LockRange(fd, F_UNLCK, start, length, false); }

// Polls with short sleeps that grow to 1 ms: the order is kept by the tickets, so the sleeps
// only cost a little latency, never a turn.
class Backoff {
 public:
  void Wait() {
    std::this_thread::sleep_for(m_sleep);
    if (m_sleep < std::chrono::microseconds(1000)) m_sleep *= 2;
  }

 private:
  std::chrono::microseconds m_sleep{20};
};

}  // namespace

WriteQueue::~WriteQueue() { Close(); }

void WriteQueue::Open(const std::string& bookPath) {
  Close();
  m_lockPath = bookPath + "-lock";
}

void WriteQueue::Close() {
  Leave();
  if (m_fd >= 0) ::close(m_fd);
  m_fd = -1;
  m_tried = false;
  m_lockPath.clear();
}

bool WriteQueue::Enter(std::chrono::steady_clock::time_point deadline) {
  Leave();
  if (!m_tried && !m_lockPath.empty()) {
    m_tried = true;
    m_fd = ::open(m_lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  }
  if (m_fd < 0) return true;
  // Drawing a ticket and locking its byte is one step under the counter's lock, so the next
  // ticket never finds its predecessor's byte free before the predecessor holds it. The counter
  // lock is held for a few system calls only, so waiting for it blocks.
  if (!LockRange(m_fd, F_WRLCK, 0, kCounterBytes, true)) return true;
  std::int64_t next = 0;
  const bool read = ::pread(m_fd, &next, sizeof next, 0) == static_cast<ssize_t>(sizeof next);
  if (!read || next < 0) next = 0;  // a new (empty) lock file
  const std::int64_t ticket = next;
  const std::int64_t after = ticket + 1;
  const bool drawn = ::pwrite(m_fd, &after, sizeof after, 0) == static_cast<ssize_t>(sizeof after) &&
                     LockRange(m_fd, F_WRLCK, SlotOf(ticket), 1, false);
  Unlock(m_fd, 0, kCounterBytes);
  if (!drawn) return true;  // no queue for this one: the engine's lock alone decides
  m_ticket = ticket;

  // The predecessor's byte becomes free when its transaction has ended or its process has gone.
  const std::int64_t before = ticket == 0 ? kSlots - 1 : ticket - 1;
  Backoff backoff;
  for (;;) {
    if (LockRange(m_fd, F_WRLCK, SlotOf(before), 1, false)) {
      Unlock(m_fd, SlotOf(before), 1);
      return true;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      Leave();
      return false;
    }
    backoff.Wait();
  }
}

void WriteQueue::Leave() {
  if (m_ticket < 0) return;
  Unlock(m_fd, SlotOf(m_ticket), 1);
  m_ticket = -1;
}

}  // namespace ado::detail
