// Message maps: static tables that route a window's messages to member functions.
//
//   class CMyDlg : public CDialog { ... afx_msg void OnPaint(); DECLARE_MESSAGE_MAP() };
//   BEGIN_MESSAGE_MAP(CMyDlg, CDialog)
//     ON_WM_PAINT()
//     ON_BN_CLICKED(10008, OnButtonSelect)
//   END_MESSAGE_MAP()
//
// Every entry holds a thunk: a non-capturing lambda, written inside a static member function of
// the class itself, that casts the window to that class and calls the handler by name. Handlers
// may therefore be protected or private, and a handler with the wrong signature does not compile.
// A message without an entry in a class's table is looked up in its base class's table.
#pragma once

#include "platform/afx/messages.h"

class CWnd;

#define afx_msg

// Calls the handler; returns TRUE when the message is handled and sets *result.
using AFX_PMSG_THUNK = BOOL (*)(CWnd* target, WPARAM wParam, LPARAM lParam, LRESULT* result);

struct AFX_MSGMAP_ENTRY {
  UINT nMessage;  // WM_xxx; 0 ends the table
  UINT nCode;     // notification code of WM_COMMAND and WM_NOTIFY entries
  UINT nID;       // control id of WM_COMMAND and WM_NOTIFY entries
  AFX_PMSG_THUNK pfn;
};

struct AFX_MSGMAP {
  const AFX_MSGMAP* (*pfnGetBaseMap)();  // null for the root of the chain
  const AFX_MSGMAP_ENTRY* lpEntries;
};

#define DECLARE_MESSAGE_MAP()                   \
 protected:                                     \
  static const AFX_MSGMAP* GetThisMessageMap(); \
  const AFX_MSGMAP* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                              \
  const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); }       \
  const AFX_MSGMAP* theClass::GetThisMessageMap() {                                        \
    using ThisClass = theClass;                                                            \
    using TheBaseClass = baseClass;                                                        \
    static const AFX_MSGMAP_ENTRY messageEntries[] = {

#define END_MESSAGE_MAP()                                                                  \
      {0, 0, 0, nullptr}};                                                                 \
    static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &messageEntries[0]}; \
    return &messageMap;                                                                    \
  }

#define AFX_THUNK_ARGS \
  [[maybe_unused]] CWnd* pWnd, [[maybe_unused]] WPARAM wParam, [[maybe_unused]] LPARAM lParam, \
      [[maybe_unused]] LRESULT* pResult

// void OnPaint()
#define ON_WM_PAINT()                                                        \
  {WM_PAINT, 0, 0, [](AFX_THUNK_ARGS) -> BOOL {                              \
     static_cast<ThisClass*>(pWnd)->OnPaint();                               \
     *pResult = 0;                                                           \
     return TRUE;                                                            \
   }},

// BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message): TRUE keeps the cursor it set.
#define ON_WM_SETCURSOR()                                                    \
  {WM_SETCURSOR, 0, 0, [](AFX_THUNK_ARGS) -> BOOL {                          \
     *pResult = static_cast<ThisClass*>(pWnd)->OnSetCursor(                  \
         CWnd::FromHandle(reinterpret_cast<HWND>(wParam)),                   \
         LOWORD(static_cast<DWORD>(lParam)), HIWORD(static_cast<DWORD>(lParam))); \
     return TRUE;                                                            \
   }},

// void OnTimer(UINT_PTR nIDEvent)
#define ON_WM_TIMER()                                                       \
  {WM_TIMER, 0, 0, [](AFX_THUNK_ARGS) -> BOOL {                             \
     static_cast<ThisClass*>(pWnd)->OnTimer(static_cast<UINT_PTR>(wParam)); \
     *pResult = 0;                                                          \
     return TRUE;                                                           \
   }},

// void OnDestroy()
#define ON_WM_DESTROY()                                                      \
  {WM_DESTROY, 0, 0, [](AFX_THUNK_ARGS) -> BOOL {                            \
     static_cast<ThisClass*>(pWnd)->OnDestroy();                             \
     *pResult = 0;                                                           \
     return TRUE;                                                            \
   }},

// void memberFxn(): a command with the given control id and notification code.
#define ON_CONTROL(wNotifyCode, id, memberFxn)                               \
  {WM_COMMAND, static_cast<UINT>(wNotifyCode), static_cast<UINT>(id),        \
   [](AFX_THUNK_ARGS) -> BOOL {                                              \
     static_cast<ThisClass*>(pWnd)->memberFxn();                             \
     *pResult = 0;                                                           \
     return TRUE;                                                            \
   }},

#define ON_COMMAND(id, memberFxn) ON_CONTROL(0, id, memberFxn)
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
#define ON_STN_CLICKED(id, memberFxn) ON_CONTROL(STN_CLICKED, id, memberFxn)
#define ON_STN_DBLCLK(id, memberFxn) ON_CONTROL(STN_DBLCLK, id, memberFxn)
#define ON_CBN_SELCHANGE(id, memberFxn) ON_CONTROL(CBN_SELCHANGE, id, memberFxn)
#define ON_EN_CHANGE(id, memberFxn) ON_CONTROL(EN_CHANGE, id, memberFxn)

// void memberFxn(NMHDR* pNotifyStruct, LRESULT* pResult)
#define ON_NOTIFY(wNotifyCode, id, memberFxn)                                \
  {WM_NOTIFY, static_cast<UINT>(wNotifyCode), static_cast<UINT>(id),         \
   [](AFX_THUNK_ARGS) -> BOOL {                                              \
     *pResult = 0;                                                           \
     static_cast<ThisClass*>(pWnd)->memberFxn(reinterpret_cast<NMHDR*>(lParam), pResult); \
     return TRUE;                                                            \
   }},

// LRESULT memberFxn(WPARAM, LPARAM): any other message by number.
#define ON_MESSAGE(message, memberFxn)                                       \
  {static_cast<UINT>(message), 0, 0, [](AFX_THUNK_ARGS) -> BOOL {            \
     *pResult = static_cast<ThisClass*>(pWnd)->memberFxn(wParam, lParam);    \
     return TRUE;                                                            \
   }},
