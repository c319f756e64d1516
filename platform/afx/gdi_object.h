// CGdiObject and CBitmap: drawing objects with the platform's handle semantics. A handle is
// owned by the object it is attached to and deleted with DeleteObject.
#pragma once

#include "platform/afx/module.h"
#include "platform/win32/types.h"

struct GdiHandle;  // platform/afx/gdi_handles_p.h
using HGDIOBJ = GdiHandle*;
using HBITMAP = GdiHandle*;
using HFONT = GdiHandle*;
using HPEN = GdiHandle*;
using HBRUSH = GdiHandle*;

struct BITMAP {
  LONG bmType = 0;
  LONG bmWidth = 0;
  LONG bmHeight = 0;
  LONG bmWidthBytes = 0;
  WORD bmPlanes = 0;
  WORD bmBitsPixel = 0;
  void* bmBits = nullptr;
};

// Loads a bitmap resource of `module`; nullptr when the module has none with that id.
HBITMAP LoadBitmap(HINSTANCE module, const char* name);
// Deletes a handle that no object owns any more; stock objects are never deleted.
BOOL DeleteObject(HGDIOBJ object);
// Fills BITMAP for a bitmap handle, LOGFONT for a font (font.h); returns the bytes written.
int GetObject(HGDIOBJ object, int size, void* buffer);

class CGdiObject {
 public:
  CGdiObject() = default;
  virtual ~CGdiObject();
  CGdiObject(const CGdiObject&) = delete;
  CGdiObject& operator=(const CGdiObject&) = delete;

  // Takes ownership of the handle; FALSE when the object already holds one or it is null.
  BOOL Attach(HGDIOBJ object);
  HGDIOBJ Detach();
  // Deletes the handle and leaves the object empty; FALSE when there was none.
  BOOL DeleteObject();
  HGDIOBJ GetSafeHandle() const { return m_hObject; }
  operator HGDIOBJ() const { return m_hObject; }  // NOLINT
  int GetObject(int size, void* buffer) const { return ::GetObject(m_hObject, size, buffer); }

  HGDIOBJ m_hObject = nullptr;
};

class CBitmap : public CGdiObject {
 public:
  // Loads the bitmap resource through the resource search (the application's and the linked
  // modules' resources).
  BOOL LoadBitmap(UINT id);
  // A bitmap of the given size from 32-bit pixels, rows top down, each pixel blue, green, red
  // and an unused byte; null bits give black. FALSE for another format, a size below 1 or when
  // the object holds a bitmap already.
  BOOL CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitcount, const void* lpBits);
  int GetBitmap(BITMAP* bitmap) const { return GetObject(sizeof(BITMAP), bitmap); }
};
