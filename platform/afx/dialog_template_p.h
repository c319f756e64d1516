// Private to the framework: dialog templates (resources of type "dialog", JSON as
// resources/README.md describes it) and the window built from one.
#pragma once

#include <QFont>
#include <QRect>
#include <QString>
#include <QStringList>
#include <vector>

#include "platform/afx/messages.h"

class QWidget;

namespace afx::detail {

struct ControlTemplate {
  int id = -1;
  QString className;  // "BUTTON", "EDIT", "STATIC", "COMBOBOX", "SysTreeView32"
  QString text;
  QRect rect;         // dialog units
  DWORD style = 0;    // WS_CHILD | WS_VISIBLE and the class's style bits
  QStringList items;  // combo box entries
};

struct DialogTemplate {
  int id = 0;
  int width = 0;  // client size in dialog units
  int height = 0;
  QString caption;
  DWORD style = 0;
  QString face;
  int points = 0;
  std::vector<ControlTemplate> controls;
};

// Parses a template; false with a reason when the text does not follow the format.
bool ParseDialogTemplate(const QByteArray& json, DialogTemplate* out, QString* error);
// Finds the template through the resource search and parses it.
bool LoadDialogTemplate(UINT id, DialogTemplate* out, QString* error);

// Dialog base units of a font: the average width of "A".."Z" "a".."z" rounded as Windows
// rounds it ((extent / 26 + 1) / 2), and the character cell height.
struct BaseUnits {
  int x = 0;
  int y = 0;
};
BaseUnits DialogBaseUnits(const QFont& font);
// Pixels = units * base / 4 (x) or / 8 (y), rounded half away from zero.
RECT DialogUnitsToPixels(const RECT& units, BaseUnits base);

// Builds the hidden top-level window of the dialog with its controls in template order.
// `owner` (may be null) keeps the dialog above it and centres it. Sets the default push
// button's id (IDOK when the template has none) and the base units.
QWidget* BuildDialogWindow(const DialogTemplate& dialog, QWidget* owner, UINT* defaultId, BaseUnits* units);

}  // namespace afx::detail
