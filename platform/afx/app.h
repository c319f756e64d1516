// CWinApp: the host's application object over QApplication. Its title captions message boxes.
#pragma once

#include "platform/afx/cstring.h"
#include "platform/afx/cursor.h"
#include "platform/afx/module.h"

class QApplication;

class CWinApp {
 public:
  // Adopts the running QApplication when there is one, otherwise creates it. The resources of
  // the application lie under `resourcePrefix` (may be null: no resources of its own).
  CWinApp(int& argc, char** argv, const char* appName, const char* resourcePrefix = nullptr);
  virtual ~CWinApp();
  CWinApp(const CWinApp&) = delete;
  CWinApp& operator=(const CWinApp&) = delete;

  // Runs the event loop until the last window closes; the exit code.
  int Run();
  // A cursor resource of the application or of a linked module (cursor.h); null when none.
  HCURSOR LoadCursor(UINT id) const;

  const char* m_pszAppName;  // title, code page 936
  HINSTANCE m_hInstance;

 private:
  CString m_appName;
  QApplication* m_ownedApp = nullptr;
};

CWinApp* AfxGetApp();
