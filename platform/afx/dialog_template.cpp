/*
 * Turns dialog templates from JSON into a checked DialogTemplate, and that into a window with
 * child controls. LoadDialogTemplate finds and reads the resource, and ParseDialogTemplate stops
 * at the first error with a reason, using per-class tables to turn style names into bits.
 * Positions stay in dialog units until BuildDialogWindow measures the dialog's font and scales
 * them to pixels. It hands the same base units back to the caller, so later conversions match the
 * layout.
 */
#include <QComboBox>
#include <QFile>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScreen>
#include <QWidget>
#include <initializer_list>
#include <utility>

#include "platform/afx/commctrl.h"
#include "platform/afx/control_widgets.h"
#include "platform/afx/dialog_template_p.h"
#include "platform/afx/font_map.h"
#include "platform/afx/message_box.h"  // IDOK
#include "platform/afx/module.h"
#include "platform/afx/qt_text.h"
#include "platform/afx/wnd_qt.h"

namespace afx::detail {
namespace {

struct StyleName {
  const char* name;
  DWORD bits;
};

// Gives the style names a control class accepts, or null for a class the format does not admit.
// The tables are static, so the returned pointers stay valid. A class added here also needs
// support in CreateWindowWidget, since the builder skips a control that function cannot make.
const std::vector<StyleName>* StylesOf(const QString& className) {
  static const std::vector<StyleName> button{{"pushbutton", BS_PUSHBUTTON}, {"defpushbutton", BS_DEFPUSHBUTTON},
                                             {"autocheckbox", BS_AUTOCHECKBOX}};
  static const std::vector<StyleName> edit{{"border", WS_BORDER}, {"readonly", ES_READONLY},
                                           {"autohscroll", ES_AUTOHSCROLL}, {"number", ES_NUMBER}};
  static const std::vector<StyleName> stat{{"notify", SS_NOTIFY}, {"frame", SS_BLACKFRAME},
                                           {"etchedhorz", SS_ETCHEDHORZ}};
  static const std::vector<StyleName> combo{{"dropdownlist", CBS_DROPDOWNLIST}, {"vscroll", WS_VSCROLL}};
  static const std::vector<StyleName> tree{{"hasbuttons", TVS_HASBUTTONS}, {"haslines", TVS_HASLINES},
                                           {"linesatroot", TVS_LINESATROOT}, {"border", WS_BORDER}};
  if (className == u"BUTTON") return &button;
  if (className == u"EDIT") return &edit;
  if (className == u"STATIC") return &stat;
  if (className == u"COMBOBOX") return &combo;
  if (className == u"SysTreeView32") return &tree;
  return nullptr;
}

// Adds the named bits to *style and keeps those already there. An empty list is accepted, but a
// missing one is an error because an absent value is not an array. On failure *style may hold the
// bits of earlier names, so the callers drop the whole template.
bool ReadStyles(const QJsonValue& value, std::initializer_list<const std::vector<StyleName>*> tables, DWORD* style,
                QStringList* names, QString* error) {
  if (!value.isArray()) {
    *error = QStringLiteral("style is not a list");
    return false;
  }
  for (const QJsonValue& item : value.toArray()) {
    const QString name = item.toString();
    // A flag records the match because the bits cannot: BS_PUSHBUTTON is 0 in the Windows API and
    // leaves *style unchanged.
    bool known = false;
    for (const auto* table : tables)
      for (const StyleName& s : *table)
        if (name == QLatin1String(s.name)) {
          *style |= s.bits;
          known = true;
        }
    // An item that is not a string reads as an empty name, matches no table entry and is rejected
    // here too.
    if (!known || names->contains(name)) {
      *error = QStringLiteral("style \"%1\" unknown or repeated").arg(name);
      return false;
    }
    names->append(name);
  }
  return true;
}

// A missing value reads as an empty array and fails the size test. Negative positions pass, but
// width and height must be above zero.
bool ReadRect(const QJsonValue& value, QRect* rect) {
  const QJsonArray a = value.toArray();
  if (a.size() != 4) return false;
  // toInt would quietly turn text or null into 0, so the type is checked first.
  for (const QJsonValue& v : a)
    if (!v.isDouble()) return false;
  *rect = QRect(a[0].toInt(), a[1].toInt(), a[2].toInt(), a[3].toInt());
  return rect->width() > 0 && rect->height() > 0;
}

// Rounds half away from zero; the denominator must be positive. 3 * 6 / 4 is 4.5 and gives (18 +
// 2) / 4 = 5. Division truncates toward zero, so a negative product is negated first: -3 gives -5,
// where adding the half directly would give -4. The 64-bit product keeps the multiplication from
// overflowing.
int MulDiv(int number, int numerator, int denominator) {
  const long long product = static_cast<long long>(number) * numerator;
  const long long half = denominator / 2;
  return static_cast<int>(product >= 0 ? (product + half) / denominator : -((-product + half) / denominator));
}

}  // namespace

// Fills a local template and moves it to *out at the very end, so a failed parse leaves *out as it
// was.
bool ParseDialogTemplate(const QByteArray& json, DialogTemplate* out, QString* error) {
  QJsonParseError parseError;
  const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
  if (!document.isObject()) {
    *error = QStringLiteral("not a JSON object: ") + parseError.errorString();
    return false;
  }
  const QJsonObject root = document.object();
  DialogTemplate t;
  // A missing format reads as 0 and is refused as well.
  if (root.value(u"format").toInt() != 1) {
    *error = QStringLiteral("format is not 1");
    return false;
  }
  t.id = root.value(u"id").toInt();
  const QJsonArray size = root.value(u"size").toArray();
  if (size.size() != 2 || size[0].toInt() <= 0 || size[1].toInt() <= 0) {
    *error = QStringLiteral("size is not two positive numbers");
    return false;
  }
  t.width = size[0].toInt();
  t.height = size[1].toInt();
  t.caption = root.value(u"caption").toString();
  static const std::vector<StyleName> dialogStyles{
      {"modalframe", DS_MODALFRAME}, {"caption", WS_CAPTION}, {"sysmenu", WS_SYSMENU}};
  QStringList names;
  if (!ReadStyles(root.value(u"style"), {&dialogStyles}, &t.style, &names, error)) return false;
  // Every dialog gets these bits, so a template does not name them.
  t.style |= WS_POPUP | DS_SETFONT;
  const QJsonObject font = root.value(u"font").toObject();
  t.face = font.value(u"face").toString();
  t.points = font.value(u"points").toInt();
  if (t.face.isEmpty() || t.points <= 0) {
    *error = QStringLiteral("font needs a face and points");
    return false;
  }
  const QJsonArray controls = root.value(u"controls").toArray();
  if (controls.isEmpty()) {
    *error = QStringLiteral("no controls");
    return false;
  }
  static const std::vector<StyleName> common{{"tabstop", WS_TABSTOP}, {"group", WS_GROUP}};
  for (const QJsonValue& value : controls) {
    const QJsonObject c = value.toObject();
    ControlTemplate control;
    // A control without an id gets -1, which also keeps it from becoming the default button.
    control.id = c.value(u"id").toInt(-1);
    control.className = c.value(u"class").toString();
    control.text = c.value(u"text").toString();
    // The class comes first because it decides which style names are valid below.
    const std::vector<StyleName>* classStyles = StylesOf(control.className);
    if (!classStyles) {
      *error = QStringLiteral("control %1: unknown class \"%2\"").arg(control.id).arg(control.className);
      return false;
    }
    if (!ReadRect(c.value(u"rect"), &control.rect)) {
      *error = QStringLiteral("control %1: rect is not [x, y, width, height]").arg(control.id);
      return false;
    }
    QStringList controlNames;
    control.style = WS_CHILD | WS_VISIBLE;
    // Passing both tables makes tabstop and group valid for every class.
    if (!ReadStyles(c.value(u"style"), {classStyles, &common}, &control.style, &controlNames, error)) {
      error->prepend(QStringLiteral("control %1: ").arg(control.id));
      return false;
    }
    // Items are read for any class, but the builder uses them for combo boxes alone.
    for (const QJsonValue& item : c.value(u"items").toArray()) control.items.append(item.toString());
    t.controls.push_back(std::move(control));
  }
  *out = std::move(t);
  return true;
}

bool LoadDialogTemplate(UINT id, DialogTemplate* out, QString* error) {
  const std::string path = FindResourcePath(RT_DIALOG, id);
  if (path.empty()) {
    *error = QStringLiteral("no dialog template %1 in the resource search").arg(id);
    return false;
  }
  QFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::ReadOnly)) {
    *error = QStringLiteral("cannot read ") + file.fileName();
    return false;
  }
  return ParseDialogTemplate(file.readAll(), out, error);
}

// The sample has 52 letters, so extent / 26 is twice the average width, and adding 1 before
// halving rounds it. An extent of 340 gives 13, then 14 / 2 = 7, for an average of about 6.5.
BaseUnits DialogBaseUnits(const QFont& font) {
  const QFontMetrics metrics(font);
  const int extent = metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  return BaseUnits{(extent / 26 + 1) / 2, metrics.ascent() + metrics.descent()};
}

// Scales edges, not sizes, so controls that share an edge in dialog units still meet in pixels.
// The pixel width can therefore vary with position: at base 6, 3 units from 0 span 0 to 5, but
// from 1 they span 2 to 6.
RECT DialogUnitsToPixels(const RECT& units, BaseUnits base) {
  return RECT{MulDiv(units.left, base.x, 4), MulDiv(units.top, base.y, 8), MulDiv(units.right, base.x, 4),
              MulDiv(units.bottom, base.y, 8)};
}

QWidget* BuildDialogWindow(const DialogTemplate& t, QWidget* owner, UINT* defaultId, BaseUnits* units) {
  auto* window = new PlainWindow(owner);
  // CustomizeWindowHint turns off the default title bar hints, so the caption and system menu
  // appear only when the template's style asks for them.
  Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint;
  if (t.style & WS_CAPTION) flags |= Qt::WindowTitleHint;
  if (t.style & WS_SYSMENU) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  window->setWindowFlags(flags);
  RegisterWindowWidget(window, 0, t.style);
  window->setWindowTitle(t.caption);
  const QFont font = DialogFont(t.face, t.points);
  // Set before the controls are made; they inherit this font, the one the base units are measured
  // from.
  window->setFont(font);
  const BaseUnits base = DialogBaseUnits(font);
  *units = base;
  const RECT client = DialogUnitsToPixels(RECT{0, 0, t.width, t.height}, base);
  window->setFixedSize(client.right, client.bottom);  // a modal frame is not resizable

  *defaultId = IDOK;
  for (const ControlTemplate& c : t.controls) {
    const QByteArray className = c.className.toLatin1();
    QWidget* widget = CreateWindowWidget(className.constData(), c.style, window);
    if (!widget) continue;  // the parser admits only classes that exist
    RegisterWindowWidget(widget, c.id, c.style);
    // QRect::right() is left + width - 1, so the edges are computed from the width: x 10 and width
    // 50 must end at 60, not 59.
    const RECT units = RECT{c.rect.left(), c.rect.top(), c.rect.left() + c.rect.width(), c.rect.top() + c.rect.height()};
    RECT px = DialogUnitsToPixels(units, base);
    // At a base height of 13 the 14-unit limit is 23 pixels: a combo box 100 units high shrinks
    // from about 163 to 23, while a lower one keeps its height.
    if (auto* combo = qobject_cast<QComboBox*>(widget)) {
      // The template's height includes the dropped list; the field is as high as an edit.
      px.bottom = px.top + std::min(px.bottom - px.top, DialogUnitsToPixels(RECT{0, 0, 0, 14}, base).bottom);
      combo->addItems(c.items);
      // Adding items to an empty combo box selects the first one; this makes the dialog start with
      // no selection.
      combo->setCurrentIndex(-1);
    } else if (c.className == u"STATIC" && (c.style & SS_TYPEMASK) == SS_ETCHEDHORZ) {
      // Rounding can leave a single row: at base height 13, a line from unit 1 to 2 runs from
      // pixel 2 to 3 and is widened to end at 4.
      px.bottom = std::max(px.bottom, px.top + 2);
    }
    widget->setGeometry(px.left, px.top, px.right - px.left, px.bottom - px.top);
    // Text given for a combo box or tree matches none of these casts and is ignored.
    if (!c.text.isEmpty()) {
      if (auto* label = qobject_cast<QLabel*>(widget)) label->setText(c.text);
      else if (auto* button = qobject_cast<QAbstractButton*>(widget)) button->setText(c.text);
      else if (auto* edit = qobject_cast<QLineEdit*>(widget)) edit->setText(c.text);
    }
    // If several default push buttons are present, the last one in template order wins.
    if (c.className == u"BUTTON" && (c.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON && c.id > 0)
      *defaultId = static_cast<UINT>(c.id);
  }
  // Centred over the owner's window, else on the screen.
  const QRect area = owner ? owner->window()->geometry()
                           : (QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry()
                                                               : QRect(0, 0, 1024, 768));
  // Relies on the fixed size set above. In the 1024 by 768 fallback the centre is (511, 383), so a
  // 300 by 200 window goes to (361, 283).
  window->move(area.center() - QPoint(window->width() / 2, window->height() / 2));
  return window;
}

}  // namespace afx::detail
