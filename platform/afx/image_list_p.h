// Private to the platform layer: the images of an image list, shared by the list object and
// the controls that draw them.
#pragma once

#include <QPixmap>
#include <QSize>
#include <vector>

namespace afx {

struct ImageListImages {
  QSize size;
  std::vector<QPixmap> images;

  // The image at an index, or null for an index outside the list.
  const QPixmap* At(int index) const {
    return index >= 0 && index < static_cast<int>(images.size()) ? &images[static_cast<std::size_t>(index)] : nullptr;
  }
};

}  // namespace afx
