// Modules and the resource search: the host and every extension module it loads register
// here, and a resource is looked up along that chain as the framework does.
// A resource of a module lives in the Qt resource system under the module's prefix:
// "<prefix>/bitmaps/<id>.bmp", "<prefix>/cursors/<id>.cur", "<prefix>/dialogs/<id>.json".
#pragma once

#include <string>

#include "platform/win32/types.h"

struct ModuleInstance;
using HINSTANCE = ModuleInstance*;
using HMODULE = HINSTANCE;

#define RT_CURSOR MAKEINTRESOURCE(1)
#define RT_BITMAP MAKEINTRESOURCE(2)
#define RT_DIALOG MAKEINTRESOURCE(5)
#define RT_GROUP_CURSOR MAKEINTRESOURCE(12)

namespace afx {
// The instance handle of a module whose resources lie under `resourcePrefix` (":/kvmodule").
// Stands in for the handle the loader passes to a library's entry point. Lives to process end.
HINSTANCE CreateModuleInstance(const char* name, const char* resourcePrefix);
// The resource's path in the Qt resource system when `module` holds it, else "".
std::string ResourcePath(HINSTANCE module, const char* type, UINT id);
// The path in the first module of the search chain that holds the resource, else "".
std::string FindResourcePath(const char* type, UINT id);
void SetAppResourceHandle(HINSTANCE app);
}  // namespace afx

// The application's own resources, searched first.
HINSTANCE AfxGetResourceHandle();

struct AFX_EXTENSION_MODULE {
  BOOL bInitialized = FALSE;
  HMODULE hModule = nullptr;
  HINSTANCE hResource = nullptr;
};

// Records the module; FALSE when it has no instance handle.
BOOL AfxInitExtensionModule(AFX_EXTENSION_MODULE& state, HMODULE module);
void AfxTermExtensionModule(AFX_EXTENSION_MODULE& state, BOOL bAll = FALSE);

// Links a module's resources into the search chain for as long as the object lives.
class CDynLinkLibrary {
 public:
  explicit CDynLinkLibrary(AFX_EXTENSION_MODULE& state, BOOL bSystem = FALSE);
  virtual ~CDynLinkLibrary();
  CDynLinkLibrary(const CDynLinkLibrary&) = delete;
  CDynLinkLibrary& operator=(const CDynLinkLibrary&) = delete;

  HMODULE m_hModule;
  HINSTANCE m_hResource;
  BOOL m_bSystem;
};

// The module that holds the resource: the application first, then the linked libraries in the
// order they joined; the application's handle when none holds it.
HINSTANCE AfxFindResourceHandle(const char* name, const char* type);
