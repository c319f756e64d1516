// The queue in which the connections to one book wait for its write lock, first come first
// served, across processes. The engine's own lock has no order: a waiter sleeps and polls while
// the writer that has just committed takes the lock straight back, so a slower process can wait
// for ever. Here each BeginTrans draws a ticket and waits until the transaction of the ticket
// before it has ended; the engine's lock is taken after that, and still protects the book
// alone (a tool that does not queue is merely served by the engine's own waiting).
//
// The queue lives in a lock file beside the book ("<book>-lock", made by the first transaction
// and left there, as it may be open in another process): a ticket counter in its first bytes,
// and one lock byte per ticket, held from drawing the ticket to the end of the transaction. The locks are open-file-description locks: the system drops them when a process
// ends, so a writer that dies never stops the queue, and two connections of one process queue
// like two processes. Without a lock file (a folder that may not be written) there is no queue.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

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

  // Draws a ticket and waits until every ticket drawn before it has left, or until `deadline`.
  // True when it is this caller's turn; false on timeout (the caller then holds no ticket).
  bool Enter(std::chrono::steady_clock::time_point deadline);
  // Gives the turn to the next ticket. Harmless without a ticket.
  void Leave();

 private:
  std::string m_lockPath;
  bool m_tried = false;  // the lock file was opened, or failed to open, once
  int m_fd = -1;
  std::int64_t m_ticket = -1;  // the ticket held, -1 for none
};

}  // namespace ado::detail
