/*
 * Checks the process-wide state: the connection and recordset slots, the working directory, the
 * menu bitmap and the shared variant. The slots and the bitmap are reached through references or
 * pointers that stay valid, so code that keeps one sees later changes. KVDestroy empties the slots
 * and the bitmap but keeps the directory. Because this state outlives a test, the tests that fill
 * the slots or the directory clear them at the end.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/shared_state.h"
#include "tests/support/book_file.h"
#include "tests/support/connection.h"
#include "utilities/ff.h"

namespace {

std::vector<std::string> g_released;

// A slot takes over the probe it is given and deletes it when cleared; the destructor then notes
// this in g_released, which gives the order of release.
struct ProbeConnection : _Connection {
  ~ProbeConnection() override { g_released.push_back("connection"); }
};
struct ProbeRecordset : _Recordset {
  ~ProbeRecordset() override { g_released.push_back("recordset"); }
};

TEST(SharedStateDeathTest, DirectoryIsEmptyBeforeAnySet) {
  // A child process of its own, so that no other test has set the directory yet.
  EXPECT_EXIT(std::exit(KVGetDirectory().IsEmpty() && !KVCtn() && !KVSet() ? 0 : 3), ::testing::ExitedWithCode(0),
              "");
}

TEST(SharedState, DestroyReleasesTheRecordsetBeforeTheConnectionWhateverTheFillOrder) {
  for (bool connectionFirst : {true, false}) {
    g_released.clear();
    if (connectionFirst) {
      KVCtn() = new ProbeConnection;
      KVSet() = new ProbeRecordset;
    } else {
      KVSet() = new ProbeRecordset;
      KVCtn() = new ProbeConnection;
    }
    KVDestroy();
    EXPECT_EQ(g_released, (std::vector<std::string>{"recordset", "connection"}));
    EXPECT_FALSE(KVCtn());
    EXPECT_FALSE(KVSet());
    KVDestroy();  // the second call finds nothing to do
    EXPECT_EQ(g_released.size(), 2u);
  }
}

TEST(SharedState, DirectoryIsCopiedAsItStandsAndKeptByDestroy) {
  KVSetDirectory("/srv/stock");
  EXPECT_EQ(KVGetDirectory(), "/srv/stock");
  KVDestroy();
  EXPECT_EQ(KVGetDirectory(), "/srv/stock");
  KVSetDirectory("");
}

TEST(SharedState, MenuBitmapObjectKeepsItsAddressAndCarriesTheStripBetweenCreateAndDestroy) {
  CBitmap* const strip = KVGetMenuBitmapList();
  ASSERT_NE(strip, nullptr);
  // The second round shows that the bitmap can be created again after KVDestroy, in the same
  // object.
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(KVCreate(), 1);
    EXPECT_EQ(KVGetMenuBitmapList(), strip);
    BITMAP info;
    ASSERT_EQ(strip->GetBitmap(&info), static_cast<int>(sizeof info));
    EXPECT_EQ(info.bmWidth, 713);
    EXPECT_EQ(info.bmHeight, 21);
    EXPECT_EQ(info.bmBitsPixel, 24);
    KVDestroy();
    EXPECT_EQ(KVGetMenuBitmapList(), strip);
    EXPECT_EQ(strip->GetSafeHandle(), nullptr);
  }
}

TEST(SharedState, UsersOfTheSlotSeeWhatItHoldsWhenTheyRun) {
  kvtest::BookFile first, second;
  first.Exec("INSERT INTO Purview VALUES (1, 1)");
  second.Exec("INSERT INTO Purview VALUES (2, 2)");
  // Being a reference, this follows the later assignment to the slot. The first book grants the
  // pair 1, 1 and the second 2, 2, so the answers change with the connection.
  _ConnectionPtr& slot = KVCtn();  // kept like a dialog keeps it
  slot = kvtest::Connect(first.path());
  EXPECT_TRUE(FF::IsPurview(slot, 1, 1));
  KVCtn() = kvtest::Connect(second.path());
  EXPECT_FALSE(FF::IsPurview(slot, 1, 1));
  EXPECT_TRUE(FF::IsPurview(slot, 2, 2));
  KVDestroy();
}

TEST(SharedState, VariantStartsAtMinusOne) {
  EXPECT_EQ(FF::RefVariant().m_nValue, -1);
  EXPECT_EQ(&FF::RefVariant(), &FF::m_var);
  CTNVariant copy(FF::m_var);
  EXPECT_EQ(copy.m_nValue, -1);
}

}  // namespace
