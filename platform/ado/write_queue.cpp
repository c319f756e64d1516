#include "platform/ado/write_queue.h"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <new>
#include <thread>
#include <utility>
#include <vector>

#include "platform/ado/process_state.h"

namespace ado::detail {
namespace {

// The lock file: the header (next ticket, lowest ticket that may still be queued), locked while
// a ticket is drawn; the turn byte; one presence byte per ticket slot; one record per slot.
constexpr off_t kHeaderBytes = 16;
constexpr off_t kTurnByte = 16;
constexpr std::int64_t kSlots = 4096;  // more than there can ever be waiters at once
constexpr off_t kPresenceOffset = 4096;
constexpr off_t kRecordOffset = kPresenceOffset + kSlots;
// A million turns a second would take a hundred thousand years to count this far: a counter
// beyond it (or below 0) is damage, and the queue starts afresh.
constexpr std::int64_t kMaxTicket = std::int64_t{1} << 62;
// A waiter that has not looked for its turn for this long, while the one judging it has, is
// passed over until it looks again; one that is late by the short time and whose process is
// stopped, at once.
constexpr std::int64_t kStoppedAfterNs = 100'000'000;
constexpr std::int64_t kLateNs = 5'000'000;

struct Header {
  std::int64_t next = 0, low = 0;
};
// What a waiter writes each time it looks for its turn, with the process it runs in.
struct Record {
  std::int64_t ticket = -1, lookedNs = 0, pid = 0;
  std::uint64_t startTime = 0;
};

Record LookOf(std::int64_t ticket, std::int64_t now) {
  thread_local pid_t pid = 0;  // a forked child has a pid and start time of its own
  thread_local std::uint64_t startTime = 0;
  if (::getpid() != pid) {
    pid = ::getpid();
    startTime = ProcessStartTime(pid);
  }
  return {ticket, now, pid, startTime};
}

off_t SlotOf(std::int64_t ticket) { return static_cast<off_t>(ticket % kSlots); }
off_t RecordOf(std::int64_t ticket) { return kRecordOffset + SlotOf(ticket) * static_cast<off_t>(sizeof(Record)); }

// The monotonic clock is one for all processes of the machine, so looks compare across them.
std::int64_t NowNs() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

bool Before(std::chrono::steady_clock::time_point deadline) { return std::chrono::steady_clock::now() < deadline; }

struct flock Range(short type, off_t start, off_t length) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = start;
  lock.l_len = length;
  return lock;
}

// An open-file-description write lock on [start, start + length), not waiting; false when it is
// held elsewhere (errno EAGAIN or EACCES) or on an error.
bool TryLock(int fd, off_t start, off_t length) {
  struct flock lock = Range(F_WRLCK, start, length);
  for (;;) {
    if (::fcntl(fd, F_OFD_SETLK, &lock) == 0) return true;
    if (errno != EINTR) return false;
  }
}

void Unlock(int fd, off_t start, off_t length) {
  struct flock lock = Range(F_UNLCK, start, length);
  ::fcntl(fd, F_OFD_SETLK, &lock);
}

// A lock of another open file description within [start, start + length): its range, or
// {0, 0} when there is none.
std::pair<off_t, off_t> LockWithin(int fd, off_t start, off_t length) {
  struct flock lock = Range(F_WRLCK, start, length);
  if (::fcntl(fd, F_OFD_GETLK, &lock) != 0 || lock.l_type == F_UNLCK) return {0, 0};
  const off_t from = std::max(lock.l_start, start);
  const off_t to = lock.l_len <= 0 ? start + length : std::min(lock.l_start + lock.l_len, start + length);
  return {from, std::max(to, from + 1)};
}

bool Present(int fd, std::int64_t ticket) { return LockWithin(fd, kPresenceOffset + SlotOf(ticket), 1).second != 0; }

// The tickets in [low, ticket) whose presence byte is held, found lock by lock rather than slot
// by slot: a waiter stopped for long keeps `low` back while many tickets pass. `ticket` - `low`
// is below kSlots, so each slot stands for one ticket of the range.
std::vector<std::int64_t> TicketsPresent(int fd, std::int64_t low, std::int64_t ticket) {
  std::vector<std::int64_t> present;
  if (low >= ticket) return present;
  const off_t lowSlot = SlotOf(low), ownSlot = SlotOf(ticket);
  std::vector<std::pair<off_t, off_t>> ranges;  // slot ranges [from, to) still to search
  if (lowSlot < ownSlot) {
    ranges.emplace_back(lowSlot, ownSlot);
  } else {
    ranges.emplace_back(lowSlot, kSlots);
    ranges.emplace_back(0, ownSlot);
  }
  while (!ranges.empty()) {
    const auto [from, to] = ranges.back();
    ranges.pop_back();
    if (from >= to) continue;
    const auto [lockFrom, lockTo] = LockWithin(fd, kPresenceOffset + from, to - from);
    if (lockTo == 0) continue;
    for (off_t slot = lockFrom - kPresenceOffset; slot < lockTo - kPresenceOffset; ++slot)
      present.push_back(low + (slot - lowSlot + kSlots) % kSlots);
    ranges.emplace_back(from, lockFrom - kPresenceOffset);
    ranges.emplace_back(lockTo - kPresenceOffset, to);
  }
  return present;
}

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
  bool timedOut = false;
  if (!Draw(deadline, timedOut)) return !timedOut;  // without a ticket the engine's lock alone decides

  // The turn is this caller's when no waiter ahead of it still looks for its turn and the
  // writer of the turn before has ended its transaction (or its process has gone).
  Backoff backoff;
  for (std::int64_t since = NowNs();;) {
    const std::int64_t now = NowNs();
    const Record looked = LookOf(m_ticket, now);
    (void)!::pwrite(m_fd, &looked, sizeof looked, RecordOf(m_ticket));  // unwritten, it merely looks stopped
    if (!WaiterAhead(since) && TryLock(m_fd, kTurnByte, 1)) {
      m_turn = true;
      return true;
    }
    if (!Before(deadline)) {
      Leave();
      return false;
    }
    since = now;
    backoff.Wait();
  }
}

// Draws the next ticket and takes its presence byte, as one step under the header's lock, so that
// every ticket drawn before this one is seen as present until it leaves. The lock is held for a
// few system calls only; waiting for it is still bounded by the deadline.
bool WriteQueue::Draw(std::chrono::steady_clock::time_point deadline, bool& timedOut) {
  for (Backoff backoff; !TryLock(m_fd, 0, kHeaderBytes); backoff.Wait()) {
    if (errno != EAGAIN && errno != EACCES) return false;
    if (!Before(deadline)) {
      timedOut = true;
      return false;
    }
  }
  Header header;
  if (::pread(m_fd, &header, sizeof header, 0) != static_cast<ssize_t>(sizeof header)) header = {};  // a new file
  if (header.next < 0 || header.next >= kMaxTicket) header = {};
  // Tickets further back than the slots reach cannot be told apart any more; a lowest ticket
  // out of range is damage.
  const std::int64_t oldest = std::max<std::int64_t>(0, header.next - kSlots + 1);
  if (header.low < oldest || header.low > header.next) header.low = oldest;
  while (header.low < header.next && !Present(m_fd, header.low)) ++header.low;

  const std::int64_t ticket = header.next;
  const Header after{ticket + 1, header.low};
  const Record looked = LookOf(ticket, NowNs());
  // The counter moves on even when the slot is still held by a ticket a whole round of slots
  // older; this one then goes without a turn, the next finds a free slot.
  bool drawn = ::pwrite(m_fd, &after, sizeof after, 0) == static_cast<ssize_t>(sizeof after);
  drawn = drawn && TryLock(m_fd, kPresenceOffset + SlotOf(ticket), 1);
  if (drawn) (void)!::pwrite(m_fd, &looked, sizeof looked, RecordOf(ticket));
  Unlock(m_fd, 0, kHeaderBytes);
  if (!drawn) return false;
  m_ticket = ticket;
  try {
    m_ahead = TicketsPresent(m_fd, header.low, ticket);
  } catch (const std::bad_alloc&) {
    Leave();  // out of memory: this one goes without a turn
    return false;
  }
  return true;
}

// True when a ticket ahead is still present, has looked for its turn since shortly before this
// waiter's previous look (`since`) and is not late in a stopped process; a look later than the
// clock after reading it is damage.
// Tickets that have left are forgotten: they never return.
bool WriteQueue::WaiterAhead(std::int64_t since) {
  bool ahead = false;
  std::erase_if(m_ahead, [&](std::int64_t ticket) {
    if (ahead) return false;
    if (!Present(m_fd, ticket)) return true;
    Record looked;
    if (::pread(m_fd, &looked, sizeof looked, RecordOf(ticket)) != static_cast<ssize_t>(sizeof looked)) return false;
    const std::int64_t now = NowNs();
    ahead = looked.ticket == ticket && looked.lookedNs >= since - kStoppedAfterNs && looked.lookedNs <= now &&
            !(looked.lookedNs < now - kLateNs && ProcessStopped(static_cast<pid_t>(looked.pid), looked.startTime));
    return false;
  });
  return ahead;
}

void WriteQueue::Leave() {
  if (m_ticket < 0) return;
  if (m_turn) Unlock(m_fd, kTurnByte, 1);
  Unlock(m_fd, kPresenceOffset + SlotOf(m_ticket), 1);
  m_turn = false;
  m_ticket = -1;
  m_ahead.clear();
}

}  // namespace ado::detail
