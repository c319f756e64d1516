// Private to the platform layer: what a drawing-object handle holds.
#pragma once

#include <QImage>

struct GdiHandle {
  virtual ~GdiHandle() = default;
  bool stock = false;  // stock objects belong to the system and survive DeleteObject
};

struct BitmapHandle : GdiHandle {
  QImage image;
  int bitsPerPixel = 32;  // as stored in the resource
};

inline BitmapHandle* AsBitmap(GdiHandle* h) { return dynamic_cast<BitmapHandle*>(h); }
