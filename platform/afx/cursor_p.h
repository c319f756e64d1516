// Private to the platform layer: what a cursor handle holds.
#pragma once

#include <QByteArray>
#include <QCursor>

#include "platform/afx/cursor.h"

struct CursorHandle {
  QCursor cursor;
};

namespace afx {
// A cursor from the bytes of a .cur file: monochrome images from their XOR and AND masks, other
// images through Qt's icon reader; the hot spot from the directory entry. False when malformed.
bool CursorFromFile(const QByteArray& bytes, QCursor* cursor);
}  // namespace afx
