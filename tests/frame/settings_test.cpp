/*
 * Exercises the reading and writing of settings against real files and compares both the returned
 * values and the bytes on disk. The file is found through the process-wide directory set by
 * KVSetDirectory, so the fixture points it at a fresh temporary folder before each test and
 * empties it afterwards. The tests write or plant a Kornval.ini, read it back through the profile
 * functions, and also check defaults, cut values and failed writes.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "frame/settings_file.h"
#include "frame/shared_state.h"
#include "platform/vlgrid/grid.h"
#include "tests/support/book_file.h"
#include "tests/support/connection.h"
#include "tests/support/temp_dir.h"

namespace {

using kvtest::ReadFile;

class SettingsFile : public ::testing::Test {
 protected:
  void SetUp() override { KVSetDirectory(m_dir.path().c_str()); }
  void TearDown() override { KVSetDirectory(""); }
  std::string File() const { return ReadFile(m_dir.file("Kornval.ini")); }
  kvtest::TempDir m_dir;
};

// The two directories differ by the final slash. With it the file lands inside the folder stock;
// without it the name is glued on and gives stockKornval.ini beside that folder.
TEST_F(SettingsFile, PathIsTheDirectoryFollowedByTheFileNameAsTheyStand) {
  std::filesystem::create_directory(m_dir.file("stock"));
  KVSetDirectory((m_dir.path() + "stock/").c_str());
  EXPECT_NE(KVWritePrivateProfileString("S", "k", "with"), 0);
  KVSetDirectory((m_dir.path() + "stock").c_str());
  EXPECT_NE(KVWritePrivateProfileString("S", "k", "without"), 0);
  EXPECT_EQ(ReadFile(m_dir.file("stock/Kornval.ini")), "[S]\nk=with\n");
  EXPECT_EQ(ReadFile(m_dir.file("stockKornval.ini")), "[S]\nk=without\n");
  // Built anew at every access: the reader follows the directory too.
  char buffer[16];
  EXPECT_EQ(KVGetPrivateProfileString("S", "k", "", buffer, sizeof buffer), 7u);
  EXPECT_STREQ(buffer, "without");
}

// The working directory is code page 936 text, as the host composes it; on disk the folder has
// its UTF-8 name. The settings file and an account book named from that text lie in one folder.
TEST_F(SettingsFile, ChineseWorkingDirectoryIsTheFolderOfItsUnicodeName) {
  const std::string utf8Folder = m_dir.file("进销存/");
  std::filesystem::create_directory(utf8Folder);
  const CString gbkFolder = CString(m_dir.path().c_str()) + GBK("进销存/");
  KVSetDirectory(gbkFolder);
  kvtest::WriteFile(utf8Folder + "Kornval.ini", "[SelectGoods]\nOrderField=sName_Gd\n");
  char buffer[32];
  EXPECT_EQ(KVGetPrivateProfileString("SelectGoods", "OrderField", "", buffer, sizeof buffer), 8u);
  EXPECT_STREQ(buffer, "sName_Gd");
  EXPECT_NE(KVWritePrivateProfileInt("SelectGoods", "ImmSelect", 1), 0);
  EXPECT_EQ(KVGetPrivateProfileInt("SelectGoods", "ImmSelect", 0), 1u);
  EXPECT_EQ(ReadFile(utf8Folder + "Kornval.ini"), "[SelectGoods]\nOrderField=sName_Gd\nImmSelect=1\n");
  // One entry in the temporary folder shows that the write did not make a second folder named
  // after the raw code page 936 bytes.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_dir.path()), {}), 1);

  kvtest::BookFile book;
  std::filesystem::copy_file(book.path(), utf8Folder + "账本.db");
  _ConnectionPtr connection = kvtest::Connect(static_cast<const char*>(KVGetDirectory() + GBK("账本.db")));
  EXPECT_EQ(connection->GetState(), adStateOpen);
}

// A directory that is no code page 936 text names no folder: defaults and failed writes.
TEST_F(SettingsFile, WorkingDirectoryThatIsNoCodePage936TextGivesDefaults) {
  const std::string raw = m_dir.file("\xFF/");
  std::filesystem::create_directory(raw);
  // The file does exist under the raw bytes, so an answer of "stored" or a changed file would show
  // that the name was passed on unconverted.
  kvtest::WriteFile(raw + "Kornval.ini", "[S]\nk=stored\n");
  KVSetDirectory(raw.c_str());
  char buffer[16];
  EXPECT_EQ(KVGetPrivateProfileString("S", "k", "dflt", buffer, sizeof buffer), 4u);
  EXPECT_STREQ(buffer, "dflt");
  EXPECT_EQ(KVGetPrivateProfileInt("S", "k", 7), 7u);
  EXPECT_EQ(KVWritePrivateProfileString("S", "k", "new"), 0);
  EXPECT_EQ(ReadFile(raw + "Kornval.ini"), "[S]\nk=stored\n");
}

TEST_F(SettingsFile, IntegersAreWrittenAsDecimalText) {
  EXPECT_NE(KVWritePrivateProfileInt("SelectGoods", "DemandType", -3), 0);
  EXPECT_NE(KVWritePrivateProfileInt("SelectGoods", "ImmSelect", 0), 0);
  EXPECT_EQ(File(), "[SelectGoods]\nDemandType=-3\nImmSelect=0\n");
  // The reader returns an unsigned value, so the stored -3 is cast back to int before the
  // comparison.
  EXPECT_EQ(static_cast<int>(KVGetPrivateProfileInt("SelectGoods", "DemandType", 5)), -3);
  EXPECT_EQ(KVGetPrivateProfileInt("SelectGoods", "Missing", 5), 5u);
  EXPECT_EQ(KVGetPrivateProfileInt("NoSection", "ImmSelect", 9), 9u);
}

// The count leaves out the terminating null: a buffer of 5 holds "abcd" and reports 4 for the
// ten-character value. The default "Code" fits exactly.
TEST_F(SettingsFile, LongValueIsCutToTheBufferAndCounted) {
  KVWritePrivateProfileString("S", "OrderField", "abcdefghij");
  char buffer[5];
  EXPECT_EQ(KVGetPrivateProfileString("S", "OrderField", "Code", buffer, sizeof buffer), 4u);
  EXPECT_STREQ(buffer, "abcd");
  EXPECT_EQ(KVGetPrivateProfileString("S", "Missing", "Code", buffer, sizeof buffer), 4u);
  EXPECT_STREQ(buffer, "Code");
}

TEST_F(SettingsFile, FailedWriteReportsZero) {
  KVSetDirectory((m_dir.path() + "no/such/folder/").c_str());
  EXPECT_EQ(KVWritePrivateProfileString("S", "k", "v"), 0);
  EXPECT_EQ(KVWritePrivateProfileInt("S", "k", 1), 0);
}

// A width below 10 becomes 10, and otherwise a width above the maximum becomes the maximum. The
// lower bound is decided first: with a maximum of 6, a stored 8 gives 10 while 12 gives 6. A
// missing key takes the default through the same clamp, so 0 becomes 10, and text that is no
// number also ends at 10.
TEST_F(SettingsFile, ColumnWidthsAreClampedOnRestoreAndStoredAsTheyAre) {
  CVeloraGrid grid;
  grid.CreateData();
  grid.SetRows(1);
  grid.SetCols(8);
  struct Case {
    const char* stored;  // nullptr: key missing
    int defaultWidth, maxWidth, width;
  } cases[] = {
      {"5", 50, 300, 10},  {"10", 50, 300, 10},   {"301", 50, 300, 300}, {"120", 50, 300, 120},
      {nullptr, 0, 300, 10}, {nullptr, 80, 300, 80}, {"8", 50, 6, 10},   {"12", 50, 6, 6},
      {"-7", 50, 300, 10}, {"abc", 50, 300, 10},
  };
  for (const Case& c : cases) {
    KVWritePrivateProfileString("Grid", "Col3", c.stored);  // null deletes the key
    KVSetGridColWidthByIni(&grid, 3, "Grid", "Col3", c.defaultWidth, c.maxWidth);
    EXPECT_EQ(grid.GetColWidth(3), c.width) << (c.stored ? c.stored : "missing") << " max " << c.maxWidth;
  }
  grid.SetColWidth(2, 77);
  KVWriteGridColToIni(&grid, 2, "Grid", "Col2");
  EXPECT_EQ(KVGetPrivateProfileInt("Grid", "Col2", 0), 77u);
}

}  // namespace
