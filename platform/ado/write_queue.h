// The queue in which the connections to one book wait for its write lock, first come first
// served, across processes. The engine's own lock has no order: a waiter sleeps and polls while
// the writer that has just committed takes the lock straight back, so a slower process can wait
// for ever. Here each BeginTrans draws a ticket and waits until no waiter ahead of it is still
// waiting and the book's turn is free; the engine's lock is taken after that, and still protects
// the book alone (a tool that does not queue is merely served by the engine's own waiting).
//
// The queue lives in a lock file beside the book ("<book>-lock", made by the first transaction
// and left there, as it may be open in another process): the ticket counter in its first eight
// bytes, the turn byte, held by the writer whose turn it is until its transaction ends, and per
// ticket a presence byte, held from drawing the ticket until it leaves, and the time it last
// looked for its turn with its process. A waiter whose process is stopped (a signal, a debugger)
// or that has not looked for a while (not given the processor) is passed over until it looks
// again, so it cannot hold up the ones behind it. The
// locks are open-file-description locks: the system drops them when a process ends, so a writer
// that dies never stops the queue, and two connections of one process queue like two processes.
// Without a lock file (a folder that may not be written) there is no queue.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace ado::detail {

class WriteQueue {
 public:
  WriteQueue() = default;
  ~WriteQueue();
  WriteQueue(const WriteQueue&) = delete;
  WriteQueue& operator=(const WriteQueue&) = delete;

  // Names the book. The lock file is opened (created when missing) at the first Enter, so a
  // connection that only reads leaves nothing beside the book; when it cannot be opened, Enter
  // lets every caller through at once.
  void Open(const std::string& bookPath);
  void Close();

  // Draws a ticket and waits for this caller's turn, or until `deadline`. True when it is this
  // caller's turn (or there is no queue); false on timeout (the caller then holds no ticket).
  bool Enter(std::chrono::steady_clock::time_point deadline);
  // Ends the turn, or the wait, of the ticket held. Harmless without one.
  void Leave();

 private:
  bool Draw(std::chrono::steady_clock::time_point deadline, bool& timedOut);
  bool WaiterAhead(std::int64_t since);

  std::string m_lockPath;
  bool m_tried = false;  // the lock file was opened, or failed to open, once
  int m_fd = -1;
  std::int64_t m_ticket = -1;  // the ticket held, -1 for none
  std::vector<std::int64_t> m_ahead;  // tickets drawn before it that had not left at the last look
  bool m_turn = false;                // the turn byte is held
};

}  // namespace ado::detail
