// The field name lookup: letter case, duplicate names, and its guess of the next field, which
// must never give another answer than the table would.
#include <gtest/gtest.h>

#include "platform/ado/field_index.h"

namespace {

TEST(FieldIndex, FindsByNameWithoutRegardToCaseInAnyOrder) {
  ado::detail::FieldIndex index;
  index.Build({"nID_Gd", "sName_Gd", "sName_Sort", "SNAME_GD", "deInPrice_Gd"});
  struct Lookup {
    const char* name;
    int column;
  } lookups[] = {
      // A fixed order, twice, so the guesses are taken...
      {"nID_Gd", 0}, {"sName_Gd", 1}, {"sName_Sort", 2}, {"deInPrice_Gd", 4},
      {"nID_Gd", 0}, {"sName_Gd", 1}, {"sName_Sort", 2}, {"deInPrice_Gd", 4},
      // ...then another order, other spellings, a duplicate name and unknown names between.
      {"nid_gd", 0}, {"SNAME_SORT", 2}, {"sname_gd", 1}, {"SNAME_GD", 1}, {"sName", -1}, {"deInPrice_Gd", 4},
      {"deInPrice_Gdx", -1}, {"", -1}, {"nID_Gd", 0}, {"DEINPRICE_GD", 4},
  };
  for (const Lookup& l : lookups) EXPECT_EQ(index.Find(l.name), l.column) << l.name;
}

TEST(FieldIndex, ManyColumnsAndEmptyIndex) {
  ado::detail::FieldIndex index;
  EXPECT_EQ(index.Find("a"), -1);
  std::vector<std::string> names;
  for (int i = 0; i < 300; ++i) names.push_back("Field" + std::to_string(i));
  index.Build(names);
  for (int i = 299; i >= 0; i -= 7) EXPECT_EQ(index.Find("field" + std::to_string(i)), i);
  index.Clear();
  EXPECT_EQ(index.Find("Field1"), -1);
}

}  // namespace
