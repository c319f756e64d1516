// Catches the message boxes shown while it lives, in place of the screen.
#pragma once

#include <string>
#include <vector>

#include "platform/afx/message_box.h"

namespace kvtest {

struct ShownMessage {
  std::string text;  // UTF-8
  UINT type;
};

class MessageLog {
 public:
  MessageLog() {
    afx::SetMessageBoxHook([this](const CString& text, const CString&, UINT type) {
      shown.push_back({text.ToUtf8(), type});
      return IDOK;
    });
  }
  ~MessageLog() { afx::SetMessageBoxHook({}); }
  MessageLog(const MessageLog&) = delete;
  MessageLog& operator=(const MessageLog&) = delete;

  std::vector<ShownMessage> shown;
};

}  // namespace kvtest
