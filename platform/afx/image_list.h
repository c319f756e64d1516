// CImageList: equally sized images that a control draws by index (a tree control's item
// icons). Images come from bitmaps: a bitmap wider than the image size gives as many images,
// left to right, as fit in it; with a mask colour, pixels of that colour are transparent.
//
// A control given the list (CTreeCtrl::SetImageList) shares its images: images added later show
// there too, and the control keeps showing them when the list object is deleted first.
#pragma once

#include <memory>

#include "platform/afx/gdi_object.h"
#include "platform/afx/geometry.h"

// Create flags. The colour depth of the images is always 32 bits here; ILC_MASK makes the
// mask colour of Add transparent.
constexpr UINT ILC_MASK = 0x0001;
constexpr UINT ILC_COLOR = 0x0000;
constexpr UINT ILC_COLOR8 = 0x0008;
constexpr UINT ILC_COLOR16 = 0x0010;
constexpr UINT ILC_COLOR24 = 0x0018;
constexpr UINT ILC_COLOR32 = 0x0020;

namespace afx {
struct ImageListImages;  // image_list_p.h
}
using HIMAGELIST = afx::ImageListImages*;

class CImageList {
 public:
  CImageList();
  ~CImageList();
  CImageList(const CImageList&) = delete;
  CImageList& operator=(const CImageList&) = delete;

  // An empty list of cx x cy images. FALSE for a size below 1 or when the list exists already.
  BOOL Create(int cx, int cy, UINT nFlags, int nInitial, int nGrow);
  // A list of the images of bitmap resource nBitmapID, each cx wide and as high as the bitmap;
  // crMask transparent (CLR_NONE for none). FALSE when there is no such bitmap.
  BOOL Create(UINT nBitmapID, int cx, int nGrow, COLORREF crMask);

  // Appends the images of the bitmap; returns the index of the first, -1 on failure (no list,
  // no bitmap, or a bitmap narrower or lower than one image). The mask bitmap, when given, is
  // transparent where it is white (as a monochrome mask is); crMask where the image has it.
  int Add(CBitmap* pbmImage, CBitmap* pbmMask);
  int Add(CBitmap* pbmImage, COLORREF crMask);

  int GetImageCount() const;
  // Drops this object's list (a control that was given it keeps its images).
  BOOL DeleteImageList();
  HIMAGELIST GetSafeHandle() const { return m_images.get(); }
  HIMAGELIST m_hImageList = nullptr;

  // The shared images, for the controls that draw them.
  std::shared_ptr<const afx::ImageListImages> Images() const { return m_images; }

 private:
  int AddImages(const CBitmap* image, const CBitmap* mask, bool useMaskColour, COLORREF maskColour);

  std::shared_ptr<afx::ImageListImages> m_images;
  UINT m_nFlags = 0;
};

// No mask colour.
constexpr COLORREF CLR_NONE = 0xFFFFFFFFu;
