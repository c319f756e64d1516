#include "platform/vlgrid/grid_view.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>
#include <utility>

#include "platform/afx/messages.h"
#include "platform/afx/wnd_qt.h"
#include "platform/vlgrid/grid_control.h"

namespace vlgrid {

// Qt leaves the released button out of buttons(), so the flags of a right release do not contain
// MK_RBUTTON.
unsigned KeyFlags(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons) {
  unsigned flags = 0;
  if (modifiers & Qt::ShiftModifier) flags |= MK_SHIFT;
  if (modifiers & Qt::ControlModifier) flags |= MK_CONTROL;
  if (buttons & Qt::LeftButton) flags |= MK_LBUTTON;
  if (buttons & Qt::RightButton) flags |= MK_RBUTTON;
  if (buttons & Qt::MiddleButton) flags |= MK_MBUTTON;
  return flags;
}

unsigned ButtonFlag(Qt::MouseButton button) {
  switch (button) {
    case Qt::LeftButton: return MK_LBUTTON;
    case Qt::RightButton: return MK_RBUTTON;
    case Qt::MiddleButton: return MK_MBUTTON;
    // Other buttons, such as the side buttons, are still reported as presses, with button 0.
    default: return 0;
  }
}

// ---- GridHeader ----

GridHeader::GridHeader(GridControl& control, QWidget* parent)
    : QHeaderView(Qt::Horizontal, parent), m_control(&control) {
  // Not "clickable": a clickable header selects the whole column on a press, and a title press
  // must select nothing. Title clicks are recognised here instead.
  setSectionsClickable(false);
  setHighlightSections(false);
  setSectionsMovable(false);
  setStretchLastSection(false);
  // Lets a column shrink to width 0, which the style's minimum section size would otherwise
  // prevent.
  setMinimumSectionSize(0);
  setDefaultAlignment(Qt::AlignCenter);
  // Tells a drag of a column edge from a title click: mouseReleaseEvent reports no click once a
  // section has changed size since the press.
  connect(this, &QHeaderView::sectionResized, this, [this] { m_resizedSincePress = true; });
}

// Gives the section under pos, or -1 on a resize handle or outside the sections. With a grip of 4,
// a section at 100 that is 80 wide has handles at 100 to 103 and 177 to 179. The visually first
// section has no left handle, as no column before it could be resized there.
int GridHeader::SectionOffHandle(int pos) const {
  const int section = logicalIndexAt(pos);
  if (section < 0) return -1;
  const int grip = style()->pixelMetric(QStyle::PM_HeaderGripMargin, nullptr, this);
  const int start = sectionViewportPosition(section);
  const bool onLeftHandle = pos < start + grip && visualIndex(section) > 0;
  const bool onRightHandle = pos > start + sectionSize(section) - grip;
  return onLeftHandle || onRightHandle ? -1 : section;
}

void GridHeader::mousePressEvent(QMouseEvent* event) {
  const int pos = event->position().toPoint().x();
  m_pressed = -1;
  m_resizedSincePress = false;
  const int section = logicalIndexAt(pos);
  // Reported on a resize handle too, unlike the click, which needs a press off the handles.
  if (section >= 0 && m_control)
    m_control->CellPressed(0, section, KeyFlags(event->modifiers(), event->buttons()), ButtonFlag(event->button()));
  if (event->button() == Qt::LeftButton) m_pressed = SectionOffHandle(pos);
  QHeaderView::mousePressEvent(event);
}

void GridHeader::mouseReleaseEvent(QMouseEvent* event) {
  QHeaderView::mouseReleaseEvent(event);
  const int pos = event->position().toPoint().x();
  if (event->button() == Qt::LeftButton) {
    // Taken and cleared before the callback runs, so one press gives at most one click. The
    // release must also land on the same section, off its handles.
    const int pressed = std::exchange(m_pressed, -1);
    if (pressed >= 0 && !m_resizedSincePress && SectionOffHandle(pos) == pressed && m_control)
      m_control->CellClicked(0, pressed);
  } else if (event->button() == Qt::RightButton) {
    const int section = logicalIndexAt(pos);
    if (section >= 0 && m_control) m_control->CellRightReleased(0, section, KeyFlags(event->modifiers(), event->buttons()));
  }
}

void GridHeader::mouseDoubleClickEvent(QMouseEvent* event) {
  // Found before the base handler runs, since slots on its double-click signals may resize columns
  // and shift what lies under the mouse.
  const int section = SectionOffHandle(event->position().toPoint().x());
  QHeaderView::mouseDoubleClickEvent(event);
  if (section >= 0 && m_control) m_control->CellDoubleClicked(0, section);
}

void GridHeader::mouseMoveEvent(QMouseEvent* event) {
  // Our hand cursor would stop the base from showing its resize cursor on a handle.
  if (cursor().shape() == Qt::PointingHandCursor) unsetCursor();
  QHeaderView::mouseMoveEvent(event);
  const int section = SectionOffHandle(event->position().toPoint().x());
  // No hand while a button is down or over a handle, where the base cursor shows that the column
  // can be resized.
  if (event->buttons() == Qt::NoButton && section >= 0 && m_control && m_control->Store().IsLink(0, section))
    setCursor(Qt::PointingHandCursor);
}

// ---- GridView ----

GridView::GridView(GridControl& control, QWidget* parent) : QTableView(parent), m_control(&control) {
  setHorizontalHeader(new GridHeader(control, this));
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setSelectionBehavior(QAbstractItemView::SelectItems);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setCornerButtonEnabled(false);
  setWordWrap(false);
  setTabKeyNavigation(false);  // Tab leaves the grid, as it leaves any control of a dialog
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  SetUpRowHeader(*verticalHeader());
  FitRowHeightToFont();
  viewport()->setMouseTracking(true);
  connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
    int row, col;
    CellAt(index, row, col);
    if (row > 0 && m_control) m_control->CellClicked(row, col);
  });
  connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
    if (m_control) m_control->TopRowMaybeChanged();
  });
}

void GridView::DetachRowHeader() {
  if (m_oldRowHeader) return;
  QHeaderView* header = verticalHeader();
  QObject::disconnect(model(), nullptr, header, nullptr);
  if (selectionModel()) QObject::disconnect(selectionModel(), nullptr, header, nullptr);
  header->setParent(nullptr);  // so that setVerticalHeader leaves it to us
  m_oldRowHeader.reset(header);
}

void GridView::ReplaceRowHeader() {
  if (!m_oldRowHeader || verticalHeader() != m_oldRowHeader.get()) return;
  auto* header = new QHeaderView(Qt::Vertical, this);
  SetUpRowHeader(*header);
  header->setDefaultSectionSize(m_oldRowHeader->defaultSectionSize());
  setVerticalHeader(header);
}

void GridView::DropOldRowHeader() {
  if (HasOldRowHeader()) m_oldRowHeader.reset();
}

void GridView::SetUpRowHeader(QHeaderView& header) {
  header.hide();
  header.setSectionResizeMode(QHeaderView::Fixed);
}

// Rows are as high as the font needs; the font changes when the view moves into a dialog.
void GridView::FitRowHeightToFont() { verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6); }

void GridView::changeEvent(QEvent* event) {
  QTableView::changeEvent(event);
  if (event->type() == QEvent::FontChange) FitRowHeightToFont();
}

void GridView::CellAt(const QPoint& pos, int& row, int& col) const { CellAt(indexAt(pos), row, col); }

// Row and column are -1 together, so callers need to test only the row. A view without a grid
// model also gives -1.
void GridView::CellAt(const QModelIndex& index, int& row, int& col) const {
  const auto* grid = dynamic_cast<const GridModel*>(model());
  row = grid ? grid->GridRow(index) : -1;
  col = row < 0 ? -1 : index.column();
}

// The header holds its own pointer to the control, so both must be cleared; afterwards events get
// just the base behaviour.
void GridView::Orphan() {
  m_control = nullptr;
  if (auto* header = dynamic_cast<GridHeader*>(horizontalHeader())) header->Orphan();
}

void GridView::mousePressEvent(QMouseEvent* event) {
  int row, col;
  CellAt(event->position().toPoint(), row, col);
  // Reported before the base handler changes the selection, so the callback still finds the old
  // one. The base gets the event itself, not an index that a callback's changes could have made
  // stale.
  if (row >= 0 && m_control)
    m_control->CellPressed(row, col, KeyFlags(event->modifiers(), event->buttons()), ButtonFlag(event->button()));
  QTableView::mousePressEvent(event);
}

void GridView::mouseReleaseEvent(QMouseEvent* event) {
  int row, col;
  // The cell is taken before the base handler runs, because slots on its signals may change the
  // grid; the callback comes after it.
  CellAt(event->position().toPoint(), row, col);
  QTableView::mouseReleaseEvent(event);
  if (event->button() == Qt::RightButton && row >= 0 && m_control)
    m_control->CellRightReleased(row, col, KeyFlags(event->modifiers(), event->buttons()));
}

void GridView::mouseDoubleClickEvent(QMouseEvent* event) {
  int row, col;
  CellAt(event->position().toPoint(), row, col);
  QTableView::mouseDoubleClickEvent(event);
  if (row >= 0 && m_control) m_control->CellDoubleClicked(row, col);
}

void GridView::mouseMoveEvent(QMouseEvent* event) {
  int row, col;
  CellAt(event->position().toPoint(), row, col);
  // Moves within one cell report nothing. The new position is stored before the callback, so a
  // nested move event over the same cell is not reported twice.
  if ((row != m_hoverRow || col != m_hoverCol) && m_control) {
    m_hoverRow = row;
    m_hoverCol = col;
    if (m_control->Store().IsLink(row, col)) viewport()->setCursor(Qt::PointingHandCursor);
    else viewport()->unsetCursor();
    // The first flags hold keys and buttons together; the second call passes no modifiers and so
    // gives the buttons alone.
    m_control->HoverCell(row, col, KeyFlags(event->modifiers(), event->buttons()), KeyFlags({}, event->buttons()));
  }
  QTableView::mouseMoveEvent(event);
}

void GridView::keyPressEvent(QKeyEvent* event) {
  const auto key = static_cast<unsigned>(afx::VirtualKeyOf(event->key()));
  // A key without a virtual key code (0) goes straight to the base handler, without asking the
  // callback. The repeat count is raised to at least 1.
  if (key && m_control && !m_control->KeyDown(key, static_cast<unsigned>(std::max(event->count(), 1)),
                                KeyFlags(event->modifiers()))) {
    event->ignore();  // refused: the key goes on to the parent as if the grid had none
    return;
  }
  QTableView::keyPressEvent(event);
}

void GridView::focusInEvent(QFocusEvent* event) {
  // The base handler runs first, so the view has dealt with its focus change by the time the
  // callback runs.
  QTableView::focusInEvent(event);
  if (m_control) m_control->FocusIn();
}

void GridView::paintEvent(QPaintEvent* event) {
  QTableView::paintEvent(event);
  if (m_control) m_control->Painted();
}

void GridView::focusOutEvent(QFocusEvent* event) {
  QTableView::focusOutEvent(event);
  if (m_control) m_control->FocusOut();
}

void GridView::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) {
  QTableView::selectionChanged(selected, deselected);
  if (m_control) m_control->SelectionChanged();
}

// The current cell can move without a change of selection, as with Ctrl and an arrow key, so both
// overrides report. The control merges the two into one callback.
void GridView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  QTableView::currentChanged(current, previous);
  if (m_control) m_control->SelectionChanged();
}

}  // namespace vlgrid
