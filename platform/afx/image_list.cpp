/*
 * Cuts bitmaps into equally sized pixmaps and keeps them in a shared block. Both Add overloads and
 * the Create that takes a resource id go through AddImages, which applies transparency before
 * cutting. The block must exist first, since it fixes the image size.
 */
#include "platform/afx/image_list.h"

#include <QImage>

#include "platform/afx/gdi_handles_p.h"
#include "platform/afx/image_list_p.h"

CImageList::CImageList() = default;
CImageList::~CImageList() = default;

BOOL CImageList::Create(int cx, int cy, UINT nFlags, int /*nInitial*/, int /*nGrow*/) {
  if (m_images || cx < 1 || cy < 1) return FALSE;
  m_images = std::make_shared<afx::ImageListImages>();
  m_images->size = QSize(cx, cy);
  m_nFlags = nFlags;
  // A plain copy of the pointer that m_images owns; DeleteImageList has to clear both together.
  m_hImageList = m_images.get();
  return TRUE;
}

BOOL CImageList::Create(UINT nBitmapID, int cx, int nGrow, COLORREF crMask) {
  if (m_images) return FALSE;
  CBitmap bitmap;
  BITMAP info;
  if (!bitmap.LoadBitmap(nBitmapID) || !bitmap.GetBitmap(&info)) return FALSE;
  const UINT flags = ILC_COLOR32 | (crMask != CLR_NONE ? ILC_MASK : 0);
  if (!Create(cx, info.bmHeight, flags, 0, nGrow)) return FALSE;
  if (AddImages(&bitmap, nullptr, crMask != CLR_NONE, crMask) < 0) {
    // A bitmap narrower than cx fails only after the list was made. Dropping the list lets the
    // caller try Create again on this object.
    DeleteImageList();
    return FALSE;
  }
  return TRUE;
}

int CImageList::Add(CBitmap* pbmImage, CBitmap* pbmMask) { return AddImages(pbmImage, pbmMask, false, 0); }

int CImageList::Add(CBitmap* pbmImage, COLORREF crMask) {
  // The mask colour counts only if the list was created with ILC_MASK.
  return AddImages(pbmImage, nullptr, (m_nFlags & ILC_MASK) && crMask != CLR_NONE, crMask);
}

int CImageList::AddImages(const CBitmap* image, const CBitmap* mask, bool useMaskColour, COLORREF maskColour) {
  const BitmapHandle* source = image ? AsBitmap(image->GetSafeHandle()) : nullptr;
  if (!m_images || !source) return -1;
  const QSize size = m_images->size;
  if (source->image.width() < size.width() || source->image.height() < size.height()) return -1;
  QImage pixels = source->image.convertToFormat(QImage::Format_ARGB32);
  const BitmapHandle* maskSource = mask ? AsBitmap(mask->GetSafeHandle()) : nullptr;
  const QImage maskPixels = maskSource ? maskSource->image.convertToFormat(QImage::Format_RGB32) : QImage();
  const QRgb transparentColour = qRgb(GetRValue(maskColour), GetGValue(maskColour), GetBValue(maskColour));
  for (int y = 0; y < pixels.height(); ++y)
    for (int x = 0; x < pixels.width(); ++x) {
      // Alpha is forced to opaque on both sides, so only red, green and blue decide the match.
      // Pixels beyond the edge of a smaller mask bitmap are not masked.
      const bool clear = (useMaskColour && (pixels.pixel(x, y) | 0xFF000000u) == (transparentColour | 0xFF000000u)) ||
                         (maskSource && x < maskPixels.width() && y < maskPixels.height() &&
                          (maskPixels.pixel(x, y) & 0xFFFFFFu) == 0xFFFFFFu);
      // Each pixel ends up either fully transparent or fully opaque; the alpha of the source is
      // not kept.
      pixels.setPixel(x, y, clear ? 0u : (pixels.pixel(x, y) | 0xFF000000u));
    }
  const int first = static_cast<int>(m_images->images.size());
  // Only whole images are taken: a bitmap 50 wide with images of 16 gives x = 0, 16 and 32, and
  // the last 2 columns are dropped. Rows below the image height are ignored too.
  for (int x = 0; x + size.width() <= pixels.width(); x += size.width())
    m_images->images.push_back(QPixmap::fromImage(pixels.copy(x, 0, size.width(), size.height())));
  return first;
}

int CImageList::GetImageCount() const { return m_images ? static_cast<int>(m_images->images.size()) : 0; }

BOOL CImageList::DeleteImageList() {
  if (!m_images) return FALSE;
  // Releases only this object's share; the images live on while a holder of Images() remains.
  m_images.reset();
  m_hImageList = nullptr;
  m_nFlags = 0;
  return TRUE;
}
