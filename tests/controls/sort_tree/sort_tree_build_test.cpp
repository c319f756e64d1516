// Building a category tree from [Sort]: where each row lands, the records and images, the
// expand flag, and the database error path.
#include <gtest/gtest.h>

#include <QImage>
#include <QTreeView>
#include <cstdio>

#include "controls/sort_record_count.h"
#include "controls/sort_tree.h"
#include "frame/shared_state.h"
#include "platform/afx/app.h"
#include "platform/afx/image_list.h"
#include "platform/afx/wnd_qt.h"
#include "platform/afx/message_box.h"
#include "tests/controls/sort_tree/sort_tree_fixture.h"

namespace {

using kvtest::SortRow;

// One book and the tree it must give. In `forest` each item has its own line, indented two spaces
// per level: text, #id, code in quotes, the image pair, and "open" when expanded.
struct PlacingCase {
  const char* name;
  std::vector<SortRow> rows;  // in database order; the root first
  bool expand;
  const char* forest;
};

// A code has two characters per level, so "0201" belongs two levels below the root. A row one
// level deeper than the last placed one goes under it, and a row of the same length goes beside it
// without a look at its prefix: "0301" lands next to "0205". On the way back up the prefix does
// count, so "0301" after "020501" is dropped. A dropped row does not become the current place:
// after "010101" is skipped, "0102" still goes under "01".
const PlacingCase kPlacingCases[] = {
    {"EachLevelUnderItsParent",
     {{"1", "全部货物", ""}, {"2", "a", "01"}, {"3", "b", "0101"}, {"4", "c", "010101"}, {"5", "d", "02"},
      {"6", "e", "0201"}},
     false,
     "全部货物 #1 '' 0/0\n"
     "  a #2 '01' 1/1\n"
     "    b #3 '0101' 1/1\n"
     "      c #4 '010101' 1/1\n"
     "  d #5 '02' 1/1\n"  // pops two ancestors
     "    e #6 '0201' 1/1\n"},
    {"TwoLevelsDeeperIsSkippedWithTheRowsBelowIt",
     {{"1", "root", ""}, {"2", "a", "01"}, {"3", "deep", "010101"}, {"4", "deeper", "01010101"}, {"5", "b", "0102"},
      {"6", "c", "02"}},
     false,
     "root #1 '' 0/0\n"
     "  a #2 '01' 1/1\n"
     "    b #5 '0102' 1/1\n"
     "  c #6 '02' 1/1\n"},
    {"OddLengthIsNeverPlaced",
     {{"1", "root", ""}, {"2", "odd1", "0"}, {"3", "a", "01"}, {"4", "odd3", "011"}, {"5", "b", "0101"},
      {"6", "odd3b", "010"}, {"7", "c", "02"}},
     false,
     "root #1 '' 0/0\n"
     "  a #3 '01' 1/1\n"
     "    b #5 '0101' 1/1\n"
     "  c #7 '02' 1/1\n"},
    {"MissingParentAtTheSameLengthGoesBeside",
     {{"1", "root", ""}, {"2", "a", "02"}, {"3", "b", "0205"}, {"4", "orphan", "0301"}},
     false,
     "root #1 '' 0/0\n"
     "  a #2 '02' 1/1\n"
     "    b #3 '0205' 1/1\n"
     "    orphan #4 '0301' 1/1\n"},
    {"MissingParentAfterADeeperCodeIsSkipped",
     {{"1", "root", ""}, {"2", "a", "02"}, {"3", "b", "0205"}, {"4", "c", "020501"}, {"5", "orphan", "0301"},
      {"6", "d", "04"}},
     false,
     "root #1 '' 0/0\n"
     "  a #2 '02' 1/1\n"
     "    b #3 '0205' 1/1\n"
     "      c #4 '020501' 1/1\n"
     "  d #6 '04' 1/1\n"},
    {"EqualCodesAreSiblingsAndTheLaterTakesTheChildren",
     {{"1", "root", ""}, {"2", "first", "01"}, {"3", "second", "01"}, {"4", "child", "0101"}},
     false,
     "root #1 '' 0/0\n"
     "  first #2 '01' 1/1\n"
     "  second #3 '01' 1/1\n"
     "    child #4 '0101' 1/1\n"},
    {"SecondEmptyCodeIsAFurtherTopLevelItem",
     {{"1", "root", ""}, {"7", "other", ""}, {"2", "a", "01"}},
     false,
     "root #1 '' 0/0\n"
     "other #7 '' 1/1\n"
     "  a #2 '01' 1/1\n"},
    {"FlagExpandsOnlyTheRoot",
     {{"1", "root", ""}, {"2", "a", "01"}, {"3", "b", "0101"}, {"4", "c", "02"}},
     true,
     "root #1 '' 0/0 open\n"
     "  a #2 '01' 1/1\n"
     "    b #3 '0101' 1/1\n"
     "  c #4 '02' 1/1\n"},
    {"RootAlone", {{"1", "root", ""}}, false, "root #1 '' 0/0\n"},
};

class PlacingTest : public ::testing::TestWithParam<PlacingCase> {};

TEST_P(PlacingTest, BuildsTheExpectedForest) {
  const PlacingCase& c = GetParam();
  // Declared before the tree, so the tree is destroyed first, while the book still exists.
  kvtest::SortBook book(c.rows);
  CGoodsSortTreeCtrl_TN tree;
  book.CreateWindowFor(tree);
  tree.CreateSortTree(c.expand);
  EXPECT_EQ(kvtest::Render(tree), c.forest);
  EXPECT_EQ(tree.GetSelectedItem(), nullptr);
  // One record per item. The count is not tied to this tree, so the check also relies on earlier
  // tests having released theirs.
  EXPECT_EQ(sorttree::LiveRecordCount(), static_cast<int>(tree.GetCount()));
  // The shared recordset is closed again for the next user.
  EXPECT_EQ(KVSet()->GetState(), adStateClosed);
}

// The case name becomes part of the test's name, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, PlacingTest, ::testing::ValuesIn(kPlacingCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The rows come in code order whatever order they were written in.
TEST(SortTreeBuild, RowsArePlacedInCodeOrder) {
  // The root is written last and "0101" before its parent "01", so placing the rows in the order
  // written could not give the tree below.
  kvtest::SortBook book({{"5", "c", "0101"}, {"3", "b", "02"}, {"2", "a", "01"}, {"1", "root", ""}});
  CGoodsSortTreeCtrl_TN tree;
  book.CreateWindowFor(tree);
  tree.CreateSortTree(false);
  EXPECT_EQ(kvtest::Render(tree),
            "root #1 '' 0/0\n"
            "  a #2 '01' 1/1\n"
            "    c #5 '0101' 1/1\n"
            "  b #3 '02' 1/1\n");
}

// The owner's image list shows the indexes the tree gives its items: 0 for the root and for an
// added category, 1 for the categories loaded from the book.
TEST(SortTreeBuild, OwnersImageListShowsImageZeroForTheRootAndOneForLoadedCategories) {
  kvtest::SortBook book({{"1", "root", ""}, {"2", "a", "01"}, {"3", "b", "02"}});
  CGoodsSortTreeCtrl_TN tree;
  book.CreateWindowFor(tree);
  book.window().ShowWindow(SW_SHOW);
  // The root must be open: the pixel counts further down need its children to have visible rows.
  tree.CreateSortTree(true);
  const HTREEITEM added = tree.AddSortItem(tree.GetRootItem(), "new", 9, "03");

  // Two solid colours that are easy to tell apart, one per image, so that counting exact pixels
  // shows which image was drawn.
  const QRgb colours[2] = {qRgb(0, 90, 200), qRgb(230, 120, 0)};
  std::vector<unsigned char> bits(32 * 16 * 4);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 32; ++x) {
      // Four bytes per pixel, in the order blue, green, red; the fourth stays 0. Columns 0 to 15
      // take the first colour and 16 to 31 the second.
      unsigned char* p = &bits[static_cast<std::size_t>(y * 32 + x) * 4];
      const QRgb c = colours[x / 16];
      p[0] = static_cast<unsigned char>(qBlue(c));
      p[1] = static_cast<unsigned char>(qGreen(c));
      p[2] = static_cast<unsigned char>(qRed(c));
    }
  CBitmap strip;
  ASSERT_TRUE(strip.CreateBitmap(32, 16, 1, 32, bits.data()));
  CImageList images;
  ASSERT_TRUE(images.Create(16, 16, ILC_COLOR32, 2, 0));
  // The 32-pixel strip holds two images of 16 pixels, and the result is the index of the first. It
  // must be 0 for the colours to match the image numbers in the items.
  ASSERT_EQ(images.Add(&strip, static_cast<CBitmap*>(nullptr)), 0);
  tree.SetImageList(&images, TVSIL_NORMAL);

  auto* view = qobject_cast<QTreeView*>(afx::ToWidget(tree.m_hWnd));
  ASSERT_NE(view, nullptr);
  // In this format each pixel reads as opaque, as qRgb makes its colours, so the two can be
  // compared with ==.
  const QImage shot = view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const auto count = [&](const QModelIndex& index, QRgb colour) {
    // The row's rectangle is in viewport coordinates, the same as the picture's. Cutting it to the
    // picture keeps pixel() within bounds, and an item without a visible row counts 0.
    const QRect row = view->visualRect(index).intersected(shot.rect());
    int n = 0;
    // The bottom of a QRect is its last row, hence <=.
    for (int y = row.top(); y <= row.bottom(); ++y)
      for (int x = 0; x < shot.width(); ++x) n += shot.pixel(x, y) == colour;
    return n;
  };
  const QModelIndex root = view->model()->index(0, 0);
  // The added category is the root's third child because it is appended after the two loaded ones.
  const struct {
    const char* name;
    QModelIndex index;
    int image;
  } rows[] = {{"root", root, 0},
              {"a", view->model()->index(0, 0, root), 1},
              {"b", view->model()->index(1, 0, root), 1},
              {"added", view->model()->index(2, 0, root), 0}};
  // Makes sure that the third child is the added item before its pixels are judged.
  ASSERT_EQ(view->model()->data(rows[3].index).toString(), QString("new"));
  ASSERT_NE(added, nullptr);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // All 256 pixels must have the exact colour, so an image that is scaled, blended or partly
    // covered fails too.
    EXPECT_EQ(count(row.index, colours[row.image]), 16 * 16);
    EXPECT_EQ(count(row.index, colours[1 - row.image]), 0);
  }
}

// In the child process: the host's application and a message box written to standard error.
void ReportMessageBoxes() {
  // Static, so that the arguments and the application outlive this function and are still there
  // when the build fails later.
  static int argc = 1;
  static char name[] = "host";
  static char* argv[] = {name, nullptr};
  static CWinApp app(argc, argv, "host");
  // The hook writes the box where the death test can match it and answers IDOK itself, so nobody
  // has to press a button.
  afx::SetMessageBoxHook([](const CString& text, const CString&, UINT type) {
    std::fprintf(stderr, "<box type=%u>%s</box>\n", type, text.ToUtf8().c_str());
    return IDOK;
  });
}

// A book whose build must fail, with the box expected from it. A null pointer or the text "NULL"
// stands for a database null.
struct FailingCase {
  const char* name;
  std::vector<SortRow> rows;
  const char* message;  // regular expression over standard error
};

// The first three cases each have a null in one column and end in the type mismatch text. The last
// has no row with an empty code, and its error is shown as a bare number.
const FailingCase kFailingCases[] = {
    {"NullCode", {{"1", "root", ""}, {"2", "a", "01"}, {"3", "broken", nullptr}}, "<box type=16>类型不匹配。\r\n\r\n"},
    {"NullName", {{"1", "root", ""}, {"2", nullptr, "01"}}, "<box type=16>类型不匹配。\r\n\r\n"},
    {"NullId", {{"NULL", "root", ""}, {"2", "a", "01"}}, "<box type=16>类型不匹配。\r\n\r\n"},
    {"NoRootRow", {{"2", "a", "01"}}, "<box type=16>Unknown error 0x800A0BCD\r\n\r\n"},
};

// The name ends in DeathTest so that googletest runs the suite ahead of the others.
class FailingBuildDeathTest : public ::testing::TestWithParam<FailingCase> {};

// The block runs in a child process, which must exit with code 1 after writing the message. If the
// build returns instead, the test fails, and the last line printed tells why.
TEST_P(FailingBuildDeathTest, EndsTheProcessThroughTheErrorPath) {
  const FailingCase& c = GetParam();
  EXPECT_EXIT(
      {
        ReportMessageBoxes();
        kvtest::SortBook book(c.rows);
        CGoodsSortTreeCtrl_TN tree;
        book.CreateWindowFor(tree);
        tree.CreateSortTree(true);
        std::fprintf(stderr, "the build returned\n");
      },
      ::testing::ExitedWithCode(1), c.message);
}

INSTANTIATE_TEST_SUITE_P(Cases, FailingBuildDeathTest, ::testing::ValuesIn(kFailingCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
