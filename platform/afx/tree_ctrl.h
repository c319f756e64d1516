// CTreeCtrl: the tree view control.
//
// The items live in a node store of the control's own (first child, next sibling, parent, last
// child), so every navigation step and every append is O(1); a Qt item model shows the store in
// the tree view window from the moment the window is first shown (a tree filled while hidden, as
// a dialog fills it in OnInitDialog, costs no view updates). An HTREEITEM stays valid until its item is deleted; a
// stale handle is refused (NULL, FALSE, 0 or an empty text), it never reaches another item.
//
// Where this control differs from the Windows tree control:
// - Without a window (constructed, not created, or after the window is destroyed) the item
//   operations work on the store alone instead of failing; no notification is sent then. The
//   items go when the window is destroyed, after WM_DESTROY has been handled.
// - The user cannot clear the selection (as on Windows); deleting the selected item, or a
//   branch holding it, leaves no item selected (TVN_SELCHANGED with a null new item) instead of
//   selecting a neighbour.
// - TVI_SORT inserts last; item state other than selected and expanded is not kept.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/afx/commctrl.h"
#include "platform/afx/cstring.h"
#include "platform/afx/tree_store.h"
#include "platform/afx/wnd.h"

using DWORD_PTR = std::uintptr_t;  // the item data word: wide enough for a pointer

class CImageList;
namespace afx {
class TreeStore;
class TreeControlView;
struct ImageListImages;
}  // namespace afx

struct TVINSERTSTRUCT {
  HTREEITEM hParent = nullptr;       // TVI_ROOT or null for the top level
  HTREEITEM hInsertAfter = nullptr;  // TVI_FIRST, TVI_LAST or a child of hParent
  TVITEM item;                       // mask: TVIF_TEXT, TVIF_IMAGE, TVIF_SELECTEDIMAGE, TVIF_PARAM
};
using LPTVINSERTSTRUCT = TVINSERTSTRUCT*;

class CTreeCtrl : public CWnd {
 public:
  CTreeCtrl();
  ~CTreeCtrl() override;

  // Makes the tree view window as child nID of pParentWnd at rect (the parent's client
  // coordinates). Styles: TVS_HASBUTTONS, TVS_HASLINES, TVS_LINESATROOT, WS_BORDER, WS_VISIBLE.
  virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  using CWnd::Create;

  // Insertion: hParent TVI_ROOT (or null) for the top level; hInsertAfter TVI_FIRST, TVI_LAST
  // or a child of hParent. NULL when the parent or the place is no item of this control.
  // Fields the mask leaves out take 0 (text empty, image indexes 0, data 0).
  HTREEITEM InsertItem(LPTVINSERTSTRUCT lpInsertStruct);
  HTREEITEM InsertItem(UINT nMask, LPCTSTR lpszItem, int nImage, int nSelectedImage, UINT nState, UINT nStateMask,
                       LPARAM lParam, HTREEITEM hParent, HTREEITEM hInsertAfter);
  HTREEITEM InsertItem(LPCTSTR lpszItem, HTREEITEM hParent = TVI_ROOT, HTREEITEM hInsertAfter = TVI_LAST);
  HTREEITEM InsertItem(LPCTSTR lpszItem, int nImage, int nSelectedImage, HTREEITEM hParent = TVI_ROOT,
                       HTREEITEM hInsertAfter = TVI_LAST);
  // This library's addition to the Windows interface: the same insertion taking over a text the caller no longer needs,
  // instead of copying it (the category tree inserts thousands of converted names).
  HTREEITEM InsertItem(CString&& text, int nImage, int nSelectedImage, HTREEITEM hParent = TVI_ROOT,
                       HTREEITEM hInsertAfter = TVI_LAST);

  // Deletes the item with its whole branch; TVI_ROOT deletes every item. Not virtual, as in the
  // Windows framework: a derived class's DeleteItem hides this one.
  BOOL DeleteItem(HTREEITEM hItem);
  BOOL DeleteAllItems();

  // The item's data word (0 for a stale handle); the control never interprets it.
  DWORD_PTR GetItemData(HTREEITEM hItem) const;
  BOOL SetItemData(HTREEITEM hItem, DWORD_PTR dwData);
  CString GetItemText(HTREEITEM hItem) const;
  BOOL SetItemText(HTREEITEM hItem, LPCTSTR lpszItem);
  BOOL GetItemImage(HTREEITEM hItem, int& nImage, int& nSelectedImage) const;
  BOOL SetItemImage(HTREEITEM hItem, int nImage, int nSelectedImage);
  // TVIS_SELECTED and TVIS_EXPANDED of the item, masked.
  UINT GetItemState(HTREEITEM hItem, UINT nStateMask) const;

  // Navigation; each O(1). NULL when there is no such item or the handle is stale.
  HTREEITEM GetRootItem() const;                        // the first top-level item
  HTREEITEM GetChildItem(HTREEITEM hItem) const;        // TVI_ROOT or null: GetRootItem
  HTREEITEM GetNextSiblingItem(HTREEITEM hItem) const;
  HTREEITEM GetPrevSiblingItem(HTREEITEM hItem) const;
  HTREEITEM GetParentItem(HTREEITEM hItem) const;       // NULL for a top-level item
  // TVGN_ROOT, TVGN_NEXT, TVGN_PREVIOUS, TVGN_PARENT, TVGN_CHILD, TVGN_CARET.
  HTREEITEM GetNextItem(HTREEITEM hItem, UINT nCode) const;
  BOOL ItemHasChildren(HTREEITEM hItem) const;
  UINT GetCount() const;

  // The selection. SelectItem expands the item's ancestors so that it can be seen; NULL clears
  // the selection. A change, by the user or by SelectItem, sends TVN_SELCHANGED (NMTREEVIEW with
  // the old and the new item) to the parent window.
  HTREEITEM GetSelectedItem() const;
  BOOL SelectItem(HTREEITEM hItem);

  // The icons of the items (TVSIL_NORMAL): each item shows the image of its image index, its
  // selected-image index while selected; an index outside the list shows none. The control
  // shares the list's images (they stay when the list object goes first). Null removes the icons.
  // Returns the list set before (null for none); TVSIL_STATE lists are not drawn.
  CImageList* SetImageList(CImageList* pImageList, int nImageListType);
  CImageList* GetImageList(int nImageListType) const;

  // TVE_EXPAND, TVE_COLLAPSE, TVE_TOGGLE. FALSE for a stale handle or another code.
  BOOL Expand(HTREEITEM hItem, UINT nCode);

 protected:
  // Sets the item model on the tree view window (made by Create or by a dialog template).
  void PreSubclassWindow() override;
  void PostNcDestroy() override;
  // The control's own handling of WM_DESTROY: its items go.
  LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  // The items themselves, for a derived control's walks: a search over the nodes needs no
  // handle made and resolved again at every step.
  const afx::TreeStore& ItemStore() const { return *m_store; }

 private:
  friend class afx::TreeControlView;
  void DetachView();
  HTREEITEM InsertNode(HTREEITEM hParent, HTREEITEM hInsertAfter, CString&& text, int image, int selectedImage,
                       DWORD_PTR data);
  void RemoveItems(std::uint32_t node);
  void ChangeSelection(std::uint32_t node, UINT action);
  // The handle of a node, NULL for none and for the hidden top node.
  HTREEITEM HandleOf(std::uint32_t node) const {
    return node == afx::TreeStore::kNone || node == afx::TreeStore::kTop ? nullptr : m_store->Handle(node);
  }

  std::unique_ptr<afx::TreeStore> m_store;
  std::unique_ptr<afx::TreeControlView> m_view;  // while a window is attached
  std::uint32_t m_selected;
  CImageList* m_pImageList = nullptr;
  CImageList* m_pStateImageList = nullptr;
  std::shared_ptr<const afx::ImageListImages> m_images;
};

// The steps of a walk over the items, inline: a search visits every item with them.
inline DWORD_PTR CTreeCtrl::GetItemData(HTREEITEM hItem) const {
  const afx::TreeStore::Id node = m_store->Resolve(hItem);
  return node == afx::TreeStore::kNone || node == afx::TreeStore::kTop ? 0 : m_store->Data(node);
}

inline BOOL CTreeCtrl::SetItemData(HTREEITEM hItem, DWORD_PTR dwData) {
  const afx::TreeStore::Id node = m_store->Resolve(hItem);
  if (node == afx::TreeStore::kNone || node == afx::TreeStore::kTop) return FALSE;
  m_store->SetData(node, dwData);
  return TRUE;
}

inline HTREEITEM CTreeCtrl::GetChildItem(HTREEITEM hItem) const {
  const afx::TreeStore::Id from = hItem == nullptr ? afx::TreeStore::kTop : m_store->Resolve(hItem);
  return from == afx::TreeStore::kNone ? nullptr : HandleOf(m_store->FirstChild(from));
}

inline HTREEITEM CTreeCtrl::GetNextSiblingItem(HTREEITEM hItem) const {
  const afx::TreeStore::Id from = m_store->Resolve(hItem);
  return from == afx::TreeStore::kNone || from == afx::TreeStore::kTop ? nullptr : HandleOf(m_store->Next(from));
}

inline HTREEITEM CTreeCtrl::GetParentItem(HTREEITEM hItem) const {
  const afx::TreeStore::Id from = m_store->Resolve(hItem);
  return from == afx::TreeStore::kNone || from == afx::TreeStore::kTop ? nullptr : HandleOf(m_store->Parent(from));
}
