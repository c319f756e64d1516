// The Qt side of windows, for the platform layer's own controls (tree control, grid, tip).
// A window handle is the address of its widget.
#pragma once

#include "platform/afx/messages.h"

class QWidget;

namespace afx {

inline QWidget* ToWidget(HWND hWnd) { return reinterpret_cast<QWidget*>(hWnd); }
inline HWND ToHandle(QWidget* widget) { return reinterpret_cast<HWND>(widget); }

// Makes the widget of a window class: "Static", "Edit", "Button", "ComboBox" (any letter
// case), "SysTreeView32" (an afx::TreeViewWidget), or null / "AfxWnd" for a plain window,
// with the style bits applied. Null for an unknown class. The widget is not shown.
QWidget* CreateWindowWidget(const char* className, DWORD style, QWidget* parent);

// Marks a widget made elsewhere as a window with a control id, so that GetDlgItem finds it
// and input to its inner widgets is addressed to it.
void RegisterWindowWidget(QWidget* widget, int controlId, DWORD style);

// The virtual-key code (VK_...) of a Qt key, 0 when it has none.
WPARAM VirtualKeyOf(int qtKey);

// The control id and the style bits of a window (0 for widgets the framework did not make).
int ControlId(const QWidget* widget);
DWORD WindowStyle(const QWidget* widget);

}  // namespace afx
