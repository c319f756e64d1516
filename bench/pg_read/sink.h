// What one read of the server benchmark delivered, and the goods list's fields it reads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/afx/cstring.h"

namespace pgread {

// The rows a read delivered and the bytes of their texts; with `digest`, also a sum over the rows
// of a hash of each row's id and texts, which does not depend on the order of the rows: two reads
// with equal sums delivered the same rows (checked outside the clock).
class Sink {
 public:
  explicit Sink(bool digest = false) : m_digest(digest) {}
  void Text(const CString& text) {
    bytes += static_cast<std::size_t>(text.GetLength());
    if (m_digest) m_row = (m_row ^ std::hash<std::string_view>{}(text.str())) * 1099511628211u;
  }
  void EndRow(long id) {
    ++rows;
    if (!m_digest) return;
    std::uint64_t h = (m_row ^ static_cast<std::uint64_t>(id)) * 0x9E3779B97F4A7C15u;
    sum += h ^ (h >> 29);
    m_row = 14695981039346656037u;
  }

  long rows = 0;
  std::size_t bytes = 0;
  std::uint64_t sum = 0;

 private:
  bool m_digest;
  std::uint64_t m_row = 14695981039346656037u;
};

// The goods list's fields: the id, the texts (columns 1 to 5) and the prices (6 and 7), as the
// selection dialog's list shows them.
inline constexpr const char* kGoodsId = "nID_Gd";
inline constexpr const char* kGoodsTexts[] = {"sCode_Gd", "sName_Gd", "sSpec_Gd", "sName_Sort", "sUnit_Gd"};
inline constexpr const char* kGoodsPrices[] = {"deInPrice_Gd", "deOutPrice_Gd"};
// The category tree's: the id, name and grade code.
inline constexpr const char* kSortId = "nID_Sort";
inline constexpr const char* kSortTexts[] = {"sName_Sort", "sGrade_Sort"};

// Ids of a first screen's cell batch (the ids the dialog lists before its first paint, which the
// key cursor's first fetch brings), and of a batch of the grid's walk over a whole list.
inline constexpr std::size_t kScreenIds = 64;
inline constexpr std::size_t kWalkIds = 1024;

}  // namespace pgread
