/*
 * Ties one CWinApp to Qt's application object and publishes it through AfxGetApp until it is
 * destroyed.
 */
#include "platform/afx/app.h"

#include <QApplication>

namespace {
CWinApp* g_app = nullptr;
}

CWinApp::CWinApp(int& argc, char** argv, const char* appName, const char* resourcePrefix)
    : m_pszAppName(nullptr), m_hInstance(nullptr), m_appName(appName) {
  if (!QApplication::instance()) m_ownedApp = new QApplication(argc, argv);
  // m_appName is declared after m_pszAppName and so initialized later; its text can be taken only
  // here.
  m_pszAppName = m_appName.GetString();
  m_hInstance = afx::CreateModuleInstance("application", resourcePrefix);
  afx::SetAppResourceHandle(m_hInstance);
  g_app = this;
}

CWinApp::~CWinApp() {
  if (g_app == this) g_app = nullptr;
  afx::SetAppResourceHandle(nullptr);
  // Null when a running QApplication was adopted.
  delete m_ownedApp;
}

int CWinApp::Run() { return QApplication::exec(); }

HCURSOR CWinApp::LoadCursor(UINT id) const { return afx::LoadCursorResource(id); }

CWinApp* AfxGetApp() { return g_app; }
