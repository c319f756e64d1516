/*
 * Prepares the book and the shared connection for the stock-limit tests, and drives the dialogs
 * and a separate worker process for them. The control helpers look a widget up by id and act on it
 * through Qt, so the dialog's own handlers run. InsideNextModal is called before the click that
 * opens a nested dialog, because that click blocks until the dialog ends. A Worker starts its
 * process on construction, sends its output to files and is reaped by Wait, Running or the
 * destructor.
 */
#include "tests/dialogs/stock_limit/stock_limit_fixture.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstring>

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include "frame/shared_state.h"
#include "platform/afx/wnd_qt.h"
#include "tests/support/connection.h"
#include "tests/support/gui_test.h"

// POSIX leaves this declaration to the program.
extern char** environ;

namespace kvtest {

// The values go by column position, the last two being the lower and upper limit. The tests rely
// on these ids, the code order and the NULLs.
void FillStockBook(const BookFile& book) {
  for (const char* sql : {
           "INSERT INTO [Sort] (nID_Sort, sName_Sort, sGrade_Sort) VALUES (1, '全部货物', '')",
           "INSERT INTO Goods VALUES (1, 1, 'G01', '面粉', '25kg', '', 1, 2, 10, 1234.5)",
           "INSERT INTO Goods VALUES (2, 1, 'G02', '可乐', '330ml', '', 1, 2, NULL, NULL)",
           "INSERT INTO Goods VALUES (3, 1, 'G03', NULL, NULL, '', 1, 2, 7, NULL)",
           "INSERT INTO Goods VALUES (4, 1, 'G04', '白糖', '1kg', '', 1, 2, 1, 2)",
       })
    book.Exec(sql);
}

// NULL is spelled out because || with a NULL operand makes the whole result NULL. Goods 1 gives
// "10.00|1234.50".
std::string StoredLimits(const BookFile& book, int goodsId) {
  const auto limit = [](const char* field) {
    return std::string("CASE WHEN ") + field + " IS NULL THEN 'NULL' ELSE printf('%.2f', " + field + ") END";
  };
  return book.Query("SELECT " + limit("deLowerStock_Gd") + " || '|' || " + limit("deUpperStock_Gd") +
                    " FROM Goods WHERE nID_Gd=" + std::to_string(goodsId));
}

void StockLimitTest::SetUp() {
  FillStockBook(book);
  KVSetDirectory(CString(book.dir().path()));
  KVCtn() = Connect(book.path());
  KVSet().CreateInstance("ADODB.Recordset");
}

// Releases the recordset before the connection.
void StockLimitTest::TearDown() {
  for (const ShownMessage& shown : messages.shown) ADD_FAILURE() << "message box: " << shown.text;
  KVSet() = nullptr;
  KVCtn() = nullptr;
}

// Null if the control is missing or is no line edit.
QLineEdit* Edit(const CWnd& dialog, int id) { return qobject_cast<QLineEdit*>(Control(dialog, id)); }

void Paste(const CWnd& dialog, int id, const char* utf8) {
  QLineEdit* edit = Edit(dialog, id);
  ASSERT_NE(edit, nullptr) << id;
  edit->setText(QString::fromUtf8(utf8));
}

// The marker makes a comparison fail instead of crashing on a missing edit.
std::string TextOf(const CWnd& dialog, int id) {
  QLineEdit* edit = Edit(dialog, id);
  return edit ? edit->text().toStdString() : "<no edit>";
}

void Click(const CWnd& dialog, int id) {
  QWidget* button = Control(dialog, id);
  ASSERT_NE(button, nullptr) << id;
  QTest::mouseClick(button, Qt::LeftButton);
  QApplication::processEvents();
}

void ClickCaption(const CWnd& dialog) {
  QWidget* caption = Control(dialog, 10013);
  ASSERT_NE(caption, nullptr);
  QTest::mouseClick(caption, Qt::LeftButton, {}, QPoint(5, caption->height() / 2));
  QApplication::processEvents();
}

// The timer can fire before the new dialog is active, so it polls for up to two seconds, running
// events meanwhile so that the window can appear.
void InsideNextModal(const CWnd& outer, const std::function<void(CDialog&)>& inside) {
  QWidget* outerWindow = afx::ToWidget(outer.m_hWnd);
  QTimer::singleShot(0, [outerWindow, inside] {
    QElapsedTimer waited;
    waited.start();
    // Turns null if the steps destroy the window, which the check after them relies on.
    QPointer<QWidget> window;
    while (waited.elapsed() < 2000) {
      QWidget* modal = QApplication::activeModalWidget();
      if (modal && modal != outerWindow && modal->isActiveWindow()) {
        window = modal;
        break;
      }
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    ASSERT_TRUE(window) << "no dialog opened";
    auto* dialog = dynamic_cast<CDialog*>(CWnd::FromHandlePermanent(afx::ToHandle(window)));
    ASSERT_NE(dialog, nullptr);
    inside(*dialog);
    // Still open after the steps: end it. The timer dies with the window.
    if (window)
      QTimer::singleShot(0, window.data(), [dialog] { dialog->EndDialog(static_cast<int>(kStillOpen)); });
  });
}

namespace {
std::string Slurp(const std::string& path) { return ReadFile(path); }
}  // namespace

// The pointer arrays point into the strings of both vectors, so neither may change before the
// spawn.
Worker::Worker(const std::vector<std::string>& args, const std::vector<std::string>& environment) {
  std::vector<std::string> all{STOCK_LIMIT_WORKER};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& arg : all) argv.push_back(arg.data());
  argv.push_back(nullptr);
  std::vector<std::string> added = environment;
  std::vector<char*> envp;
  for (std::string& entry : added) envp.push_back(entry.data());
  // Compares up to and including the '=', so A=1 replaces A=2 but not AB=2. Added entries must
  // have the form NAME=value.
  const auto replaced = [&](const char* entry) {
    for (const std::string& mine : added)
      if (std::strncmp(entry, mine.c_str(), mine.find('=') + 1) == 0) return true;
    return false;
  };
  for (char** entry = environ; *entry; ++entry)
    if (!replaced(*entry)) envp.push_back(*entry);
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, m_dir.file("out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, m_dir.file("err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc == 0) m_pid = pid;
  // EXPECT, since ASSERT's return doesn't compile in a constructor.
  EXPECT_EQ(rc, 0) << "cannot start " << argv[0];
}

Worker::~Worker() { Wait(); }

// A positive m_pid is a child not yet reaped, 0 one whose status is kept, a negative one never
// started. Exit code 3 gives 3, death by signal 9 gives -9, and repeated calls agree.
int Worker::Wait() {
  if (m_pid > 0) {
    waitpid(m_pid, &m_status, 0);
    m_pid = 0;
  }
  if (m_pid < 0) return -1000;
  if (WIFEXITED(m_status)) return WEXITSTATUS(m_status);
  return WIFSIGNALED(m_status) ? -WTERMSIG(m_status) : -999;
}

// Polling reaps a finished child, so the status is kept for Wait and m_pid cleared; a second
// waitpid would find no child.
bool Worker::Running() {
  if (m_pid <= 0) return false;
  if (waitpid(m_pid, &m_status, WNOHANG) == 0) return true;
  m_pid = 0;
  return false;
}

// Complete only once the worker has ended.
std::string Worker::Out() const { return Slurp(m_dir.file("out")); }
std::string Worker::Err() const { return Slurp(m_dir.file("err")); }

}  // namespace kvtest
