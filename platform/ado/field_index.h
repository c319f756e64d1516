// Field name -> column ordinal, without regard to ASCII letter case as field names are looked up
// on the original. Open addressing over a power-of-two table: one hash and usually one compare.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ado::detail {

class FieldIndex {
 public:
  // When two columns share a name, the first one is found.
  void Build(const std::vector<std::string>& names);
  void Clear();
  // -1 when no column has that name.
  int Find(std::string_view name) const;

 private:
  struct Slot {
    std::uint32_t hash = 0;
    int column = -1;  // -1: empty slot
  };
  std::vector<Slot> m_slots;
  std::vector<std::string> m_folded;  // lower-case names by column
  std::uint32_t m_mask = 0;
};

}  // namespace ado::detail
