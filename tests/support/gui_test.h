// Helpers for GUI tests on real widgets: the test binary's resources as the application's
// module, modal dialogs driven from inside their modal loop, and pixels of a widget.
#pragma once

#include <QImage>
#include <functional>

#include "platform/afx/dialog.h"

class QWidget;

namespace kvtest {

// Makes the Qt resources under `prefix` (":/afx_test") the application's resources, so that the
// resource search finds them first. Once per process; later calls are ignored.
void UseTestResources(const char* prefix);

// What RunModal returns when the steps left the dialog open: the helper ended it.
constexpr INT_PTR kStillOpen = -2;

// Runs dialog.DoModal() with `inside` queued into its modal loop, and returns DoModal's result.
// A dialog that `inside` leaves open is ended with kStillOpen, so that a failing test never hangs.
INT_PTR RunModal(CDialog& dialog, const std::function<void()>& inside);

// The widget of a control of a window, or null.
QWidget* Control(const CWnd& window, int id);

// The widget as it paints now, in 32-bit RGB.
QImage Grab(QWidget* widget);

}  // namespace kvtest
