// The module's static objects and its load entry. They are defined in this one file so that
// they are constructed in this order when the library is loaded and destroyed in reverse when
// it is unloaded.
#include "frame/shared_state.h"

#include "frame/module_resources.h"
#include "platform/afx/gdi_object.h"
#include "platform/afx/module.h"
#include "utilities/ff.h"
#include "controls/sort_tree.h"

CTNVariant FF::m_var;
std::unordered_map<CGoodsSortTreeCtrl_TN*, int> CGoodsSortTreeCtrl_TN::m_mapMatch;

namespace {

CString g_strDirectory;
_ConnectionPtr g_ctn;
_RecordsetPtr g_set;
CBitmap g_bmpMenuList;

constexpr UINT kMenuStripBitmap = 10008;

// Stands in for the library's entry point: joins the host's framework as an extension module
// at load, so that the resource search finds the module's templates, bitmaps and cursor, and
// leaves it at unload, before the statics above are destroyed.
struct ModuleEntry {
  AFX_EXTENSION_MODULE state;
  CDynLinkLibrary* link = nullptr;

  ModuleEntry() {
    // On this platform registration cannot fail: the instance handle always exists.
    if (AfxInitExtensionModule(state, kvmodule::ModuleInstance())) link = new CDynLinkLibrary(state);
  }
  ~ModuleEntry() {
    AfxTermExtensionModule(state);
    delete link;
  }
} g_moduleEntry;

}  // namespace

int KVCreate() {
  const UINT id = kMenuStripBitmap;
  HINSTANCE module = AfxFindResourceHandle(MAKEINTRESOURCE(id), RT_BITMAP);
  g_bmpMenuList.Attach(LoadBitmap(module, MAKEINTRESOURCE(id)));
  return 1;
}

void KVDestroy() {
  if (g_set) g_set = nullptr;
  if (g_ctn) g_ctn = nullptr;
  if (g_bmpMenuList.GetSafeHandle()) g_bmpMenuList.DeleteObject();
}

_ConnectionPtr& KVCtn() { return g_ctn; }
_RecordsetPtr& KVSet() { return g_set; }
const CString& KVGetDirectory() { return g_strDirectory; }
void KVSetDirectory(const CString& directory) { g_strDirectory = directory; }
CBitmap* KVGetMenuBitmapList() { return &g_bmpMenuList; }
