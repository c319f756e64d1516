/*
 * Implements handle ownership for drawing objects and the creation of bitmaps. A handle is a heap
 * object of a type derived from GdiHandle, and functions that accept any handle find its kind by
 * dynamic cast. CGdiObject owns at most one handle, from Attach until Detach or DeleteObject.
 */
#include "platform/afx/gdi_object.h"

#include <QFile>
#include <cstring>

#include "platform/afx/font.h"
#include "platform/afx/gdi_handles_p.h"

HBITMAP LoadBitmap(HINSTANCE module, const char* name) {
  if (!IS_INTRESOURCE(name)) return nullptr;
  const std::string path =
      afx::ResourcePath(module, RT_BITMAP, static_cast<UINT>(reinterpret_cast<std::uintptr_t>(name)));
  if (path.empty()) return nullptr;
  QFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::ReadOnly)) return nullptr;
  const QByteArray bytes = file.readAll();
  auto* handle = new BitmapHandle;
  if (!handle->image.loadFromData(bytes, "BMP")) {
    delete handle;
    return nullptr;
  }
  // The field sits at byte 28: 14 bytes of file header plus offset 14 in the info header, low byte
  // first. It is read from the file because the decoded QImage may have another depth.
  if (bytes.size() >= 30) {  // biBitCount of the BITMAPINFOHEADER
    handle->bitsPerPixel = static_cast<unsigned char>(bytes[28]) | static_cast<unsigned char>(bytes[29]) << 8;
  }
  return handle;
}

BOOL DeleteObject(HGDIOBJ object) {
  if (!object) return FALSE;
  if (!object->stock) delete object;
  return TRUE;
}

int GetObject(HGDIOBJ object, int size, void* buffer) {
  // A font handle is tried first; a bitmap handle fails in GetFontObject, which leaves the buffer
  // untouched, and goes on below.
  if (size >= static_cast<int>(sizeof(LOGFONT)) && buffer &&
      GetFontObject(object, static_cast<LOGFONT*>(buffer)))
    return sizeof(LOGFONT);
  const BitmapHandle* bitmap = AsBitmap(object);
  if (!bitmap || !buffer || size < static_cast<int>(sizeof(BITMAP))) return 0;
  BITMAP info;
  info.bmWidth = bitmap->image.width();
  info.bmHeight = bitmap->image.height();
  info.bmPlanes = 1;
  info.bmBitsPixel = static_cast<WORD>(bitmap->bitsPerPixel);
  // Rows are rounded up to whole 16-bit words: 5 pixels of 24 bits are 120 bits, (120 + 15) / 16 =
  // 8 words, 16 bytes.
  info.bmWidthBytes = ((info.bmWidth * info.bmBitsPixel + 15) / 16) * 2;
  std::memcpy(buffer, &info, sizeof info);
  return sizeof info;
}

CGdiObject::~CGdiObject() { DeleteObject(); }

// On FALSE the handle stays with the caller, who must still delete it.
BOOL CGdiObject::Attach(HGDIOBJ object) {
  if (!object || m_hObject) return FALSE;
  m_hObject = object;
  return TRUE;
}

HGDIOBJ CGdiObject::Detach() {
  HGDIOBJ h = m_hObject;
  m_hObject = nullptr;
  return h;
}

BOOL CGdiObject::DeleteObject() {
  if (!m_hObject) return FALSE;
  // Detach empties the member first, so the object never keeps a pointer to a deleted handle.
  return ::DeleteObject(Detach());
}

BOOL CBitmap::LoadBitmap(UINT id) {
  return Attach(::LoadBitmap(AfxFindResourceHandle(MAKEINTRESOURCE(id), RT_BITMAP), MAKEINTRESOURCE(id)));
}

BOOL CBitmap::CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitcount, const void* lpBits) {
  // Checking m_hObject here, before the allocation, ensures that the final Attach accepts the
  // bitmap.
  if (m_hObject || nWidth < 1 || nHeight < 1 || nPlanes != 1 || nBitcount != 32) return FALSE;
  auto* bitmap = new BitmapHandle;
  bitmap->image = QImage(nWidth, nHeight, QImage::Format_RGB32);
  bitmap->image.fill(Qt::black);
  if (lpBits) {
    const auto* bits = static_cast<const unsigned char*>(lpBits);
    for (int y = 0; y < nHeight; ++y)
      for (int x = 0; x < nWidth; ++x) {
        // Rows follow each other without padding: in a bitmap 10 wide, pixel (3, 2) starts at byte
        // (2 * 10 + 3) * 4 = 92.
        const unsigned char* p = bits + (static_cast<std::size_t>(y) * static_cast<std::size_t>(nWidth) + static_cast<std::size_t>(x)) * 4;
        bitmap->image.setPixel(x, y, qRgb(p[2], p[1], p[0]));
      }
  }
  return Attach(bitmap);
}
