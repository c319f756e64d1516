#include "platform/afx/tree_ctrl.h"

#include <QEvent>
#include <QItemSelectionModel>
#include <QPointer>
#include <QTreeView>
#include <utility>

#include "platform/afx/image_list.h"
#include "platform/afx/image_list_p.h"
#include "platform/afx/tree_item_delegate.h"
#include "platform/afx/tree_model.h"
#include "platform/afx/tree_store.h"
#include "platform/afx/wnd_qt.h"

namespace afx {

// The link between a CTreeCtrl and its tree view window while the window is attached: the item
// model on the view, the view's selection and expansion passed back to the control, and the
// kind of input (mouse or keys) that caused a selection change.
class TreeControlView final : public QObject {
 public:
  TreeControlView(CTreeCtrl& owner, QTreeView* view) : m_owner(owner), m_view(view) {
    view->setHeaderHidden(true);
    view->setUniformRowHeights(true);  // rows of a large level are not measured one by one
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Items drawn as the platform's tree view draws them: a long text is cut off at the edge.
    view->setTextElideMode(Qt::ElideNone);
    if (!dynamic_cast<TreeItemDelegate*>(view->itemDelegate())) view->setItemDelegate(new TreeItemDelegate(view));
    view->installEventFilter(this);
    view->viewport()->installEventFilter(this);
    if (view->isVisible()) AttachModel();
  }

  ~TreeControlView() override {
    if (m_orphaned || !m_view) return;  // an orphan dies inside its view's destructor: leave it be
    m_view->removeEventFilter(this);
    m_view->viewport()->removeEventFilter(this);
    if (m_model) m_view->setModel(nullptr);
  }

  // The control lets the view go while the view lives on for a moment (its window was destroyed,
  // maybe from inside one of the view's events): nothing reaches the control any more, the view
  // keeps an empty model, and this link goes with the view. Without a view it goes at once.
  void Orphan() {
    if (!m_view) {
      delete this;
      return;
    }
    m_orphaned = true;
    m_view->removeEventFilter(this);
    m_view->viewport()->removeEventFilter(this);
    QObject::disconnect(m_view, nullptr, this, nullptr);
    if (m_model) {
      QObject::disconnect(m_view->selectionModel(), nullptr, this, nullptr);
      m_model->Orphan();
    }
    setParent(m_view);
  }

  // The view gets the item model when it is first shown: a tree
  // filled before its window shows, as a dialog fills it in OnInitDialog, costs no view updates.
  void AttachModel() {
    if (m_model || !m_view) return;
    m_model = new TreeModel(*m_owner.m_store, this);
    m_view->setModel(m_model);
    ShowImages(m_owner.m_images);
    RestoreExpanded();
    if (m_owner.m_selected != TreeStore::kNone) ShowSelection(m_owner.m_selected);
    connect(m_view->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { SelectionChangedInView(); });
    connect(m_view, &QTreeView::expanded, this,
            [this](const QModelIndex& index) { m_owner.m_store->SetExpanded(m_model->NodeOf(index), true); });
    connect(m_view, &QTreeView::collapsed, this,
            [this](const QModelIndex& index) { m_owner.m_store->SetExpanded(m_model->NodeOf(index), false); });
  }

  // The items' icons from these images, at their size; none for null.
  void ShowImages(const std::shared_ptr<const ImageListImages>& images) {
    if (!m_view || !m_model) return;
    m_model->SetImages(images);
    if (images) m_view->setIconSize(images->size);
    m_view->doItemsLayout();  // row heights follow the icons
    m_view->viewport()->update();
  }

  void SetExpanded(TreeStore::Id node, bool expand) {
    if (m_view && m_model) m_view->setExpanded(m_model->IndexOf(node), expand);
  }

  // Runs a change of the store while the view's own moves of the selection (a view that loses
  // its current row selects another) are not reported; then the view shows the control's
  // selection again if it strayed.
  template <class Change>
  void HoldingSelection(Change&& change) {
    const bool wasApplying = std::exchange(m_applying, true);
    change();
    m_applying = wasApplying;
    if (!m_view || !m_model) return;
    const QModelIndexList selected = m_view->selectionModel()->selectedIndexes();
    const TreeStore::Id shown = selected.isEmpty() ? TreeStore::kNone : m_model->NodeOf(selected.first());
    if (shown != m_owner.m_selected || (shown == TreeStore::kNone && m_view->selectionModel()->currentIndex().isValid()))
      ShowSelection(m_owner.m_selected);
  }

  // Shows the control's selection in the view without reporting it back.
  void ShowSelection(TreeStore::Id node) {
    if (!m_view || !m_model) return;
    const bool wasApplying = std::exchange(m_applying, true);
    QItemSelectionModel* selection = m_view->selectionModel();
    if (node == TreeStore::kNone) {
      // No current item either: a view that removes its current row picks a neighbour.
      selection->clearCurrentIndex();
      selection->clearSelection();
    } else {
      const QModelIndex index = m_model->IndexOf(node);
      selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
      m_view->scrollTo(index);
    }
    m_applying = wasApplying;
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::Show:
        if (watched == m_view) AttachModel();
        break;
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
        m_inputAction = TVC_BYMOUSE;
        break;
      case QEvent::KeyPress:
        m_inputAction = TVC_BYKEYBOARD;
        break;
      default:
        break;
    }
    return false;
  }

 private:
  void SelectionChangedInView() {
    if (m_applying) return;
    const QModelIndexList selected = m_view->selectionModel()->selectedIndexes();
    const TreeStore::Id node = selected.isEmpty() ? TreeStore::kNone : m_model->NodeOf(selected.first());
    if (node == TreeStore::kNone) {
      // The user cleared the selection (a control-click): a tree view keeps its selection.
      ShowSelection(m_owner.m_selected);
      return;
    }
    if (node != m_owner.m_selected) m_owner.ChangeSelection(node, m_inputAction);
  }

  // Items flagged expanded before the window existed show expanded. The walk ends at the last
  // of them: a tree that only has its root expanded, as a dialog shows it, costs one step.
  void RestoreExpanded() {
    const TreeStore& store = *m_owner.m_store;
    int left = store.ExpandedCount();
    TreeStore::Id node = TreeStore::kTop;
    while (left > 0) {
      if (const TreeStore::Id child = store.FirstChild(node); child != TreeStore::kNone) {
        node = child;
      } else {
        while (node != TreeStore::kTop && store.Next(node) == TreeStore::kNone) node = store.Parent(node);
        if (node == TreeStore::kTop) return;
        node = store.Next(node);
      }
      if (store.Expanded(node)) {
        m_view->setExpanded(m_model->IndexOf(node), true);
        --left;
      }
    }
  }

  CTreeCtrl& m_owner;
  QPointer<QTreeView> m_view;
  TreeModel* m_model = nullptr;  // owned as a child; null until the view is first shown
  bool m_applying = false;
  bool m_orphaned = false;
  UINT m_inputAction = TVC_BYMOUSE;
};

}  // namespace afx

using afx::TreeStore;

CTreeCtrl::CTreeCtrl() : m_store(std::make_unique<TreeStore>()), m_selected(TreeStore::kNone) {}

CTreeCtrl::~CTreeCtrl() {
  // Destroyed here, the window's WM_DESTROY still reaches this class's handling.
  if (m_hWnd) DestroyWindow();
  m_view.reset();
}

BOOL CTreeCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CWnd::Create("SysTreeView32", nullptr, dwStyle, rect, pParentWnd, nID);
}

void CTreeCtrl::PreSubclassWindow() {
  m_view.reset();
  if (auto* view = qobject_cast<QTreeView*>(afx::ToWidget(m_hWnd))) m_view = std::make_unique<afx::TreeControlView>(*this, view);
  CWnd::PreSubclassWindow();
}

LRESULT CTreeCtrl::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY) {
    m_selected = TreeStore::kNone;
    m_store->Clear();
  }
  return CWnd::DefWindowProc(message, wParam, lParam);
}

void CTreeCtrl::PostNcDestroy() {
  // Also when a WM_DESTROY handler did not pass the message on: the items go with the window.
  m_selected = TreeStore::kNone;
  m_store->Clear();
  DetachView();
  CWnd::PostNcDestroy();
}

void CTreeCtrl::DetachView() {
  if (m_view) m_view.release()->Orphan();
}

HTREEITEM CTreeCtrl::InsertItem(LPTVINSERTSTRUCT lpInsertStruct) {
  if (!lpInsertStruct) return nullptr;
  const TVITEM& item = lpInsertStruct->item;
  const HTREEITEM inserted = InsertNode(
      lpInsertStruct->hParent, lpInsertStruct->hInsertAfter, (item.mask & TVIF_TEXT) ? CString(item.pszText) : CString(),
      (item.mask & TVIF_IMAGE) ? item.iImage : 0, (item.mask & TVIF_SELECTEDIMAGE) ? item.iSelectedImage : 0,
      (item.mask & TVIF_PARAM) ? static_cast<DWORD_PTR>(item.lParam) : 0);
  if (inserted && (item.mask & TVIF_STATE) && (item.stateMask & item.state & TVIS_EXPANDED)) Expand(inserted, TVE_EXPAND);
  return inserted;
}

HTREEITEM CTreeCtrl::InsertNode(HTREEITEM hParent, HTREEITEM hInsertAfter, CString&& text, int image, int selectedImage,
                                DWORD_PTR data) {
  const TreeStore::Id parent = hParent == nullptr ? TreeStore::kTop : m_store->Resolve(hParent);
  if (parent == TreeStore::kNone) return nullptr;
  if (hInsertAfter == nullptr || hInsertAfter == TVI_SORT) hInsertAfter = TVI_LAST;
  const TreeStore::Id node = m_store->Insert(parent, hInsertAfter, std::move(text), image, selectedImage, data);
  return node == TreeStore::kNone ? nullptr : m_store->Handle(node);
}

HTREEITEM CTreeCtrl::InsertItem(UINT nMask, LPCTSTR lpszItem, int nImage, int nSelectedImage, UINT nState,
                                UINT nStateMask, LPARAM lParam, HTREEITEM hParent, HTREEITEM hInsertAfter) {
  TVINSERTSTRUCT insert;
  insert.hParent = hParent;
  insert.hInsertAfter = hInsertAfter;
  insert.item.mask = nMask;
  insert.item.pszText = const_cast<LPSTR>(lpszItem);
  insert.item.iImage = nImage;
  insert.item.iSelectedImage = nSelectedImage;
  insert.item.state = nState;
  insert.item.stateMask = nStateMask;
  insert.item.lParam = lParam;
  return InsertItem(&insert);
}

HTREEITEM CTreeCtrl::InsertItem(LPCTSTR lpszItem, HTREEITEM hParent, HTREEITEM hInsertAfter) {
  return InsertItem(TVIF_TEXT, lpszItem, 0, 0, 0, 0, 0, hParent, hInsertAfter);
}

HTREEITEM CTreeCtrl::InsertItem(LPCTSTR lpszItem, int nImage, int nSelectedImage, HTREEITEM hParent,
                                HTREEITEM hInsertAfter) {
  return InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE, lpszItem, nImage, nSelectedImage, 0, 0, 0, hParent,
                    hInsertAfter);
}

HTREEITEM CTreeCtrl::InsertItem(CString&& text, int nImage, int nSelectedImage, HTREEITEM hParent,
                                HTREEITEM hInsertAfter) {
  return InsertNode(hParent, hInsertAfter, std::move(text), nImage, nSelectedImage, 0);
}

void CTreeCtrl::RemoveItems(std::uint32_t node) {
  if (m_selected != TreeStore::kNone && m_store->IsInBranch(m_selected, node)) {
    ChangeSelection(TreeStore::kNone, TVC_UNKNOWN);
    // The parent's handler may have deleted the item already.
    if (node != TreeStore::kTop && !m_store->IsLive(node)) return;
  }
  if (m_view) m_view->HoldingSelection([&] { m_store->Remove(node); });
  else m_store->Remove(node);
}

BOOL CTreeCtrl::DeleteItem(HTREEITEM hItem) {
  const TreeStore::Id node = m_store->Resolve(hItem);
  if (node == TreeStore::kNone) return FALSE;
  RemoveItems(node);
  return TRUE;
}

BOOL CTreeCtrl::DeleteAllItems() {
  RemoveItems(TreeStore::kTop);
  return TRUE;
}

CString CTreeCtrl::GetItemText(HTREEITEM hItem) const {
  const TreeStore::Id node = m_store->Resolve(hItem);
  return node == TreeStore::kNone || node == TreeStore::kTop ? CString() : m_store->Text(node);
}

BOOL CTreeCtrl::SetItemText(HTREEITEM hItem, LPCTSTR lpszItem) {
  const TreeStore::Id node = m_store->Resolve(hItem);
  if (node == TreeStore::kNone || node == TreeStore::kTop) return FALSE;
  m_store->SetText(node, CString(lpszItem));
  return TRUE;
}

BOOL CTreeCtrl::GetItemImage(HTREEITEM hItem, int& nImage, int& nSelectedImage) const {
  const TreeStore::Id node = m_store->Resolve(hItem);
  if (node == TreeStore::kNone || node == TreeStore::kTop) return FALSE;
  nImage = m_store->Image(node);
  nSelectedImage = m_store->SelectedImage(node);
  return TRUE;
}

BOOL CTreeCtrl::SetItemImage(HTREEITEM hItem, int nImage, int nSelectedImage) {
  const TreeStore::Id node = m_store->Resolve(hItem);
  if (node == TreeStore::kNone || node == TreeStore::kTop) return FALSE;
  m_store->SetImages(node, nImage, nSelectedImage);
  return TRUE;
}

UINT CTreeCtrl::GetItemState(HTREEITEM hItem, UINT nStateMask) const {
  const TreeStore::Id node = m_store->Resolve(hItem);
  if (node == TreeStore::kNone || node == TreeStore::kTop) return 0;
  UINT state = 0;
  if (node == m_selected) state |= TVIS_SELECTED;
  if (m_store->Expanded(node)) state |= TVIS_EXPANDED;
  return state & nStateMask;
}

HTREEITEM CTreeCtrl::GetNextItem(HTREEITEM hItem, UINT nCode) const {
  TreeStore::Id node = TreeStore::kNone;
  if (nCode == TVGN_ROOT) {
    node = m_store->FirstChild(TreeStore::kTop);
  } else if (nCode == TVGN_CARET) {
    node = m_selected;
  } else {
    const TreeStore::Id from = hItem == nullptr && nCode == TVGN_CHILD ? TreeStore::kTop : m_store->Resolve(hItem);
    if (from == TreeStore::kNone) return nullptr;
    switch (nCode) {
      case TVGN_CHILD: node = m_store->FirstChild(from); break;
      case TVGN_NEXT: node = from == TreeStore::kTop ? TreeStore::kNone : m_store->Next(from); break;
      case TVGN_PREVIOUS: node = from == TreeStore::kTop ? TreeStore::kNone : m_store->Previous(from); break;
      case TVGN_PARENT: node = from == TreeStore::kTop ? TreeStore::kNone : m_store->Parent(from); break;
      default: return nullptr;
    }
  }
  return node == TreeStore::kNone || node == TreeStore::kTop ? nullptr : m_store->Handle(node);
}

HTREEITEM CTreeCtrl::GetRootItem() const { return GetNextItem(nullptr, TVGN_ROOT); }
HTREEITEM CTreeCtrl::GetPrevSiblingItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_PREVIOUS); }
HTREEITEM CTreeCtrl::GetSelectedItem() const { return GetNextItem(nullptr, TVGN_CARET); }

BOOL CTreeCtrl::ItemHasChildren(HTREEITEM hItem) const {
  const TreeStore::Id node = hItem == nullptr ? TreeStore::kTop : m_store->Resolve(hItem);
  return node != TreeStore::kNone && m_store->FirstChild(node) != TreeStore::kNone;
}

UINT CTreeCtrl::GetCount() const { return static_cast<UINT>(m_store->Count()); }

BOOL CTreeCtrl::SelectItem(HTREEITEM hItem) {
  TreeStore::Id node = TreeStore::kNone;
  if (hItem != nullptr) {
    node = m_store->Resolve(hItem);
    if (node == TreeStore::kNone || node == TreeStore::kTop) return FALSE;
    for (TreeStore::Id a = m_store->Parent(node); a != TreeStore::kTop; a = m_store->Parent(a)) {
      if (!m_store->Expanded(a)) Expand(m_store->Handle(a), TVE_EXPAND);
    }
  }
  if (node != m_selected) ChangeSelection(node, TVC_UNKNOWN);
  return TRUE;
}

void CTreeCtrl::ChangeSelection(std::uint32_t node, UINT action) {
  const TreeStore::Id old = m_selected;
  m_selected = node;
  if (m_view) m_view->ShowSelection(node);
  if (!m_hWnd) return;

  NMTREEVIEW notify;
  notify.hdr.code = TVN_SELCHANGED;
  notify.action = action;
  auto describe = [this](TreeStore::Id n, TVITEM& item, UINT state) {
    item.mask = TVIF_HANDLE | TVIF_PARAM | TVIF_STATE;
    if (n == TreeStore::kNone || !m_store->IsLive(n)) return;
    item.hItem = m_store->Handle(n);
    item.lParam = static_cast<LPARAM>(m_store->Data(n));
    item.state = state | (m_store->Expanded(n) ? TVIS_EXPANDED : 0);
    item.stateMask = TVIS_SELECTED | TVIS_EXPANDED;
  };
  describe(old, notify.itemOld, 0);
  describe(node, notify.itemNew, TVIS_SELECTED);
  NotifyParent(&notify.hdr);
}

CImageList* CTreeCtrl::SetImageList(CImageList* pImageList, int nImageListType) {
  if (nImageListType == TVSIL_STATE) return std::exchange(m_pStateImageList, pImageList);
  if (nImageListType != TVSIL_NORMAL) return nullptr;
  CImageList* previous = std::exchange(m_pImageList, pImageList);
  m_images = pImageList ? pImageList->Images() : nullptr;
  if (m_view) m_view->ShowImages(m_images);
  return previous;
}

CImageList* CTreeCtrl::GetImageList(int nImageListType) const {
  if (nImageListType == TVSIL_STATE) return m_pStateImageList;
  return nImageListType == TVSIL_NORMAL ? m_pImageList : nullptr;
}

BOOL CTreeCtrl::Expand(HTREEITEM hItem, UINT nCode) {
  const TreeStore::Id node = m_store->Resolve(hItem);
  if (node == TreeStore::kNone || node == TreeStore::kTop) return FALSE;
  bool expand;
  switch (nCode) {
    case TVE_EXPAND: expand = true; break;
    case TVE_COLLAPSE: expand = false; break;
    case TVE_TOGGLE: expand = !m_store->Expanded(node); break;
    default: return FALSE;
  }
  m_store->SetExpanded(node, expand);
  if (m_view) m_view->SetExpanded(node, expand);
  return TRUE;
}
