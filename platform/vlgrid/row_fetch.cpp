#include "platform/vlgrid/row_fetch.h"

#include <algorithm>

#include "platform/vlgrid/grid.h"

namespace vlgrid {

namespace {
constexpr int kScreenRows = 96;  // a batch for a paint: more than a screen shows
constexpr int kWalkRows = 1024;  // a batch for a walk over many rows in a row
}  // namespace

void RowFetch::SetSource(IVeloraGridSource* source) {
  m_source = source;
  m_store.SetVirtual(source != nullptr);
  m_lastFirst = m_lastEnd = -1;
}

void RowFetch::CollectBatch(int row, std::vector<int>& rows) const {
  int first = row, end = row + kScreenRows;
  if (row + 1 == m_lastFirst) first = row - kWalkRows + 1, end = row + 1;  // walking up
  else if (row == m_lastEnd) end = row + kWalkRows;                        // walking down
  first = std::max(first, 1);
  end = std::min(end, m_store.Rows());
  for (int r = first; r < end; ++r)
    if (m_store.IsWaiting(r)) rows.push_back(r);
}

void RowFetch::Announce(int row) {
  if (!m_source || m_filling || !m_store.IsWaiting(row)) return;
  std::vector<int> rows;
  CollectBatch(row, rows);
  m_source->OnGridFetchAhead(&m_grid, rows);
}

void RowFetch::Need(int row) {
  if (!m_source || m_filling || !m_store.IsWaiting(row)) return;
  std::vector<int> rows;
  CollectBatch(row, rows);
  for (const int r : rows) m_store.SetWaiting(r, false);
  m_lastFirst = rows.front();
  m_lastEnd = rows.back() + 1;
  m_filling = true;
  struct Done {
    bool& filling;
    ~Done() { filling = false; }
  } done{m_filling};
  m_source->OnGridFetchRows(&m_grid, rows);
}

}  // namespace vlgrid
