// RowFetch: the virtual mode of a grid. Rows that wait for their cells are handed to the grid's
// source when something needs them (the view paints them, a caller reads one of their cells),
// together with the waiting rows around them, so that reading a screen or walking a long list
// row by row costs one call per batch, not one per row.
#pragma once

#include <vector>

#include "platform/vlgrid/cell_store.h"

class CVeloraGrid;
class IVeloraGridSource;

namespace vlgrid {

class RowFetch {
 public:
  RowFetch(CVeloraGrid& grid, CellStore& store) : m_grid(grid), m_store(store) {}

  void SetSource(IVeloraGridSource* source);
  IVeloraGridSource* Source() const { return m_source; }
  // When `row` waits for its cells: it and the waiting rows of its batch stop waiting and go to
  // the source. Nothing while the source is at work (its own reads see what is there).
  void Need(int row);
  // Hands the source the batch Need(row) would take now, ahead; the rows still wait.
  void Announce(int row);
  // True while the source fills rows: those changes need no repaint of their own, since no view
  // has shown these rows yet.
  bool Filling() const { return m_filling; }

 private:
  // The rows of a batch around `row`: a screen below it, or, when the last batch ended just
  // above or below, a longer run in that direction.
  void CollectBatch(int row, std::vector<int>& rows) const;

  CVeloraGrid& m_grid;
  CellStore& m_store;
  IVeloraGridSource* m_source = nullptr;
  bool m_filling = false;
  int m_lastFirst = -1, m_lastEnd = -1;  // the last batch's span of rows
};

}  // namespace vlgrid
