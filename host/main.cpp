// The demo host: loads the module, opens its account book (the embedded default, created on
// first run) through the module's shared slots, checks it and shows what it holds.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "frame/shared_state.h"
#include <QGuiApplication>

#include "host/account_book.h"
#include "host/account_dialog.h"
#include "host/headless_tour.h"
#include "platform/afx/app.h"
#include "utilities/ff.h"

namespace {

struct Options {
  std::string bookPath = host::DefaultBookPath();
  std::string screenshots = "kvhost-screenshots";
};

Options ParseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--book" && i + 1 < argc) options.bookPath = argv[++i];
    if (arg == "--screenshots" && i + 1 < argc) options.screenshots = argv[++i];
  }
  return options;
}

// Without a display Qt's offscreen platform stands in, so the host runs on any machine.
void ChoosePlatform() {
  const bool display = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
  if (!display && !std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
}

bool Offscreen() {
  const QString platform = QGuiApplication::platformName();
  return platform == "offscreen" || platform == "minimal";
}

}  // namespace

int main(int argc, char** argv) {
  const Options options = ParseOptions(argc, argv);
  ChoosePlatform();
  CWinApp app(argc, argv, GBK("Kornval 进销存"), ":/kvhost");

  std::string error;
  if (!host::EnsureDemoBook(options.bookPath, &error)) {
    std::fprintf(stderr, "kvhost: cannot create the demo book %s: %s\n", options.bookPath.c_str(), error.c_str());
    return 2;
  }
  KVCreate();
  KVSetDirectory(host::DefaultSettingsFolder().c_str());

  host::BookFacts facts;
  if (!host::OpenBook(options.bookPath, facts)) {
    KVDestroy();
    return 2;
  }
  std::printf("account book:  %s\n", options.bookPath.c_str());
  std::printf("data version:  %d\n", facts.dataVersion);
  std::printf("categories:    %ld\n", facts.categories);
  std::printf("goods:         %ld\n", facts.goods);
  std::printf("new identifier: %s\n", FF::MakeDbID().GetString());

  int result = 0;
  if (Offscreen()) {
    result = host::RunHeadlessTour(options.bookPath, facts, options.screenshots);
  } else {
    CAccountBookDlg dialog(options.bookPath, facts);
    dialog.DoModal();
  }
  KVDestroy();
  return result;
}
