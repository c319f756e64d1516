/*
 * Loads mouse cursors and keeps one shared handle for each pair of module and number. LoadCursor
 * maps the standard numbers to Qt shapes, or reads a module's .cur file and has CursorFromFile
 * decode its bytes. SetCursor remembers the current handle in g_current and reports the cursor to
 * the window code. The map owns the handles, so callers do not free them and DestroyCursor does
 * nothing.
 */
#include "platform/afx/cursor.h"

#include <QBitmap>
#include <QFile>
#include <QImage>
#include <QPixmap>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "platform/afx/cursor_p.h"
#include "platform/afx/window_p.h"

namespace {

// Little-endian fields of the file; callers check the bounds first.
std::uint16_t U16(const std::vector<uchar>& b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}
std::uint32_t U32(const std::vector<uchar>& b, std::size_t at) {
  return static_cast<std::uint32_t>(U16(b, at)) | (static_cast<std::uint32_t>(U16(b, at + 2)) << 16);
}

Qt::CursorShape StandardShape(std::uintptr_t id) {
  switch (id) {
    case 32513: return Qt::IBeamCursor;
    case 32514: return Qt::WaitCursor;
    case 32515: return Qt::CrossCursor;
    case 32516: return Qt::UpArrowCursor;
    case 32642: return Qt::SizeFDiagCursor;
    case 32643: return Qt::SizeBDiagCursor;
    case 32644: return Qt::SizeHorCursor;
    case 32645: return Qt::SizeVerCursor;
    case 32646: return Qt::SizeAllCursor;
    case 32648: return Qt::ForbiddenCursor;
    case 32649: return Qt::PointingHandCursor;
    case 32650: return Qt::BusyCursor;
    case 32651: return Qt::WhatsThisCursor;
    default: return Qt::ArrowCursor;
  }
}

// StandardShape answers with the arrow for unknown numbers too, so the arrow's own number needs a
// separate test.
bool IsStandard(std::uintptr_t id) {
  return id == 32512 || StandardShape(id) != Qt::ArrowCursor;
}

// Shared cursors, one per (module, id), alive to process end.
std::map<std::pair<const void*, std::uintptr_t>, std::unique_ptr<CursorHandle>>& cursors() {
  static std::map<std::pair<const void*, std::uintptr_t>, std::unique_ptr<CursorHandle>> shared;
  return shared;
}

HCURSOR g_current = nullptr;

}  // namespace

namespace afx {

bool CursorFromFile(const QByteArray& file, QCursor* cursor) {
  const std::vector<uchar> bytes(file.begin(), file.end());
  const auto size = static_cast<qsizetype>(bytes.size());
  constexpr qsizetype kDir = 6, kEntry = 16, kInfo = 40;
  // Type 2 in the header marks a cursor file, where an icon file has 1. The hot spot and the image
  // offset below come from the first directory entry.
  if (size < kDir + kEntry || U16(bytes, 0) != 0 || U16(bytes, 2) != 2 || U16(bytes, 4) < 1) return false;
  const int hotX = U16(bytes, kDir + 4);
  const int hotY = U16(bytes, kDir + 6);
  const qsizetype offset = U32(bytes, kDir + 12);
  // offset comes from the file, so the whole 40-byte bitmap header must lie inside it before a
  // header field is read.
  if (offset < 0 || offset + kInfo > size) return false;
  const int width = static_cast<int>(U32(bytes, offset + 4));
  const int height = static_cast<int>(U32(bytes, offset + 8)) / 2;  // XOR mask over AND mask
  const int bits = U16(bytes, offset + 14);
  // Only the 40-byte header without compression is taken. A negative height, which marks top-down
  // rows, is refused here as well.
  if (U32(bytes, offset) != kInfo || U32(bytes, offset + 16) != 0 || width <= 0 || height <= 0 || width > 256 ||
      height > 256)
    return false;
  if (bits != 1) {
    QPixmap picture;
    if (!picture.loadFromData(file, "ICO")) return false;
    *cursor = QCursor(picture, hotX, hotY);
    return true;
  }
  const std::uint32_t used = U32(bytes, offset + 32);
  const qsizetype palette = offset + kInfo;
  const qsizetype colours = used ? used : 2;
  // Rows are padded to four bytes: a width of 32 gives 4 bytes, 33 gives 8.
  const qsizetype stride = ((width + 31) / 32) * 4;
  const qsizetype xorAt = palette + 4 * colours;
  const qsizetype andAt = xorAt + stride * height;
  // The AND mask follows the XOR mask and has the same size, so this one check on its end covers
  // both.
  if (colours > 2 || andAt + stride * height > size) return false;
  // A Qt bitmap cursor has just two colours, so a palette entry counts as white when its channels
  // add up to more than 381, about half of 765.
  const auto bright = [&](int index) {
    const qsizetype at = palette + 4 * index;  // blue, green, red, reserved
    return bytes[at] + bytes[at + 1] + bytes[at + 2] > 3 * 127;
  };
  // Qt's cursor bitmap: 1 is black (or inverted where the mask is 0); the mask: 1 is opaque.
  QImage image(width, height, QImage::Format_Mono);
  QImage mask(width, height, QImage::Format_Mono);
  const QList<QRgb> table{qRgb(255, 255, 255), qRgb(0, 0, 0)};
  image.setColorTable(table);
  mask.setColorTable(table);
  for (int y = 0; y < height; ++y) {
    const qsizetype row = (height - 1 - y) * stride;  // the file's rows are bottom-up
    for (int x = 0; x < width; ++x) {
      const uchar bit = static_cast<uchar>(0x80 >> (x % 8));
      const bool xorBit = bytes[xorAt + row + x / 8] & bit;
      const bool andBit = bytes[andAt + row + x / 8] & bit;
      // AND 0 gives an opaque palette colour. AND 1 with XOR 0 is transparent, and AND 1 with XOR
      // 1 inverts the screen, which Qt expresses as image 1 with mask 0.
      const bool black = andBit ? xorBit : !bright(xorBit ? 1 : 0);
      image.setPixel(x, y, black ? 1 : 0);
      mask.setPixel(x, y, andBit ? 0 : 1);
    }
  }
  *cursor = QCursor(QBitmap::fromImage(image), QBitmap::fromImage(mask), hotX, hotY);
  return true;
}

HCURSOR LoadCursorResource(UINT id) {
  return ::LoadCursor(AfxFindResourceHandle(MAKEINTRESOURCE(id), RT_GROUP_CURSOR), MAKEINTRESOURCE(id));
}

}  // namespace afx

HCURSOR LoadCursor(HINSTANCE hInstance, LPCSTR lpCursorName) {
  if (!IS_INTRESOURCE(lpCursorName)) return nullptr;  // cursors are found by number only
  const auto id = reinterpret_cast<std::uintptr_t>(lpCursorName);
  // The lookup creates an empty slot, which is filled only after a successful load, so a number
  // that failed is tried again at the next call.
  std::unique_ptr<CursorHandle>& slot = cursors()[{hInstance, id}];
  if (slot) return slot.get();
  QCursor cursor;
  if (!hInstance) {
    if (!IsStandard(id)) return nullptr;
    cursor = QCursor(StandardShape(id));
  } else {
    const std::string path = afx::ResourcePath(hInstance, RT_GROUP_CURSOR, static_cast<UINT>(id));
    QFile file(QString::fromStdString(path));
    if (path.empty() || !file.open(QIODevice::ReadOnly) || !afx::CursorFromFile(file.readAll(), &cursor))
      return nullptr;
  }
  slot = std::make_unique<CursorHandle>(CursorHandle{cursor});
  return slot.get();
}

HCURSOR SetCursor(HCURSOR hCursor) {
  HCURSOR previous = g_current;
  g_current = hCursor;
  afx::detail::RecordCursorSet(hCursor ? &hCursor->cursor : nullptr);
  return previous;
}

HCURSOR GetCursor() { return g_current; }

BOOL DestroyCursor(HCURSOR) { return TRUE; }
