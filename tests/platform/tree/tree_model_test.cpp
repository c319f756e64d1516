// The item model over the store, checked by Qt's model tester while a view shows it.
#include "platform/afx/tree_model.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QStringList>
#include <QTreeView>
#include <random>
#include <vector>

namespace {

using afx::TreeModel;
using afx::TreeStore;
using Id = TreeStore::Id;

// Collects what the model tester reports (it warns in category "qt.modeltest").
class TesterMessages {
 public:
  // The saved handler is static because Qt calls a plain function, so only one object may be alive
  // at a time: a second would save Handler itself, and forwarding would then never end.
  TesterMessages() { s_previous = qInstallMessageHandler(&Handler); }
  ~TesterMessages() { qInstallMessageHandler(s_previous); }
  static QStringList& messages() {
    static QStringList list;
    return list;
  }

 private:
  static void Handler(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    // A message without a category is passed on. Tester reports are swallowed here, so they
    // surface only through the list.
    if (context.category && QByteArray(context.category).startsWith("qt.modeltest")) messages() << text;
    else if (s_previous) s_previous(type, context, text);
  }
  static inline QtMessageHandler s_previous = nullptr;
};

// The model's tree below `parent`, compared with the store's links node by node.
void ExpectSameTree(const TreeModel& model, const TreeStore& store, const QModelIndex& parent) {
  const Id p = model.NodeOf(parent);
  ASSERT_EQ(model.rowCount(parent), store.ChildCount(p));
  int row = 0;
  for (Id c = store.FirstChild(p); c != TreeStore::kNone; c = store.Next(c), ++row) {
    const QModelIndex child = model.index(row, 0, parent);
    ASSERT_EQ(model.NodeOf(child), c);
    ASSERT_EQ(model.parent(child), parent);
    ASSERT_EQ(model.data(child).toString().toStdString(), store.Text(c).str());
    // A failed ASSERT in the nested call leaves only that call; the caller's
    // ASSERT_NO_FATAL_FAILURE is what ends the test.
    ExpectSameTree(model, store, child);
  }
}

TEST(TreeModel, RandomEditsKeepTheModelContract) {
  TesterMessages messages;
  TesterMessages::messages().clear();
  TreeStore store;
  TreeModel model(store);
  // Warning mode turns a broken contract into a message, which is why the handler is installed
  // first.
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
  QTreeView view;
  view.setModel(&model);
  view.resize(300, 400);
  view.show();

  // A fixed seed makes a failing step repeatable.
  std::mt19937 random(7);
  std::vector<Id> live;
  // Needs a non-empty `live`, or size() - 1 wraps around; the first branch below takes every step
  // where it is empty.
  auto pick = [&]() { return live[std::uniform_int_distribution<std::size_t>(0, live.size() - 1)(random)]; };
  for (int step = 0; step < 3000; ++step) {
    const int action = std::uniform_int_distribution<int>(0, 99)(random);
    if (live.empty() || action < 55) {
      // One draw decides everything: 40 inserts under a picked parent (under the top if nothing is
      // live), goes first since 40 % 3 is 1, and expands both node and parent.
      const Id parent = live.empty() || action < 10 ? TreeStore::kTop : pick();
      HTREEITEM after = TVI_LAST;
      if (action % 3 == 1) after = TVI_FIRST;
      if (action % 3 == 2 && store.ChildCount(parent) > 0) {
        const int row = std::uniform_int_distribution<int>(0, store.ChildCount(parent) - 1)(random);
        after = store.Handle(store.ChildAt(parent, row));  // anywhere among the siblings
      }
      const Id id = store.Insert(parent, after, CString(std::to_string(step)), 0, 0, 0);
      ASSERT_NE(id, TreeStore::kNone);
      live.push_back(id);
      if (action % 4 == 0) view.expand(model.IndexOf(id));
      if (action % 5 == 0) view.expand(model.IndexOf(parent));
    } else if (action < 85) {
      store.Remove(pick());
    } else if (action < 99) {
      store.SetText(pick(), CString("renamed"));
    } else {
      store.Clear();
    }
    // Removing a node takes its descendants along, so several ids may have died; they must go
    // before the next pick.
    std::erase_if(live, [&](Id id) { return !store.IsLive(id); });
    if (step % 50 == 0) {
      view.expandAll();
      view.grab();  // lays out and paints every row
      ASSERT_NO_FATAL_FAILURE(ExpectSameTree(model, store, QModelIndex()));
    }
  }
  // The last check in the loop ran at step 2950; this covers the 49 steps after it.
  ExpectSameTree(model, store, QModelIndex());
  EXPECT_TRUE(TesterMessages::messages().isEmpty()) << TesterMessages::messages().join("\n").toStdString();
}

}  // namespace
