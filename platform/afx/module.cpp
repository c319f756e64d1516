/*
 * Keeps one process-wide search chain: the application's handle, then the linked libraries. A
 * lookup turns a type and a numeric id into a Qt resource path and settles on the first module
 * where that file exists. AfxInitExtensionModule has to fill the state before a CDynLinkLibrary is
 * built from it, since the constructor copies the handles out.
 */
#include "platform/afx/module.h"

#include <QFile>
#include <algorithm>
#include <memory>
#include <vector>

struct ModuleInstance {
  std::string name;
  std::string prefix;
};

namespace {

struct Chain {
  // Held by pointer, so handles already given out stay valid when the vector grows.
  std::vector<std::unique_ptr<ModuleInstance>> instances;
  HINSTANCE app = nullptr;
  std::vector<CDynLinkLibrary*> libraries;
};

Chain& chain() {
  static auto* c = new Chain;  // used by static destructors of modules: never destroyed
  return *c;
}

const char* TypeFolder(const char* type, const char** extension) {
  // A type may be a real string instead of a small integer cast to a pointer; only integers map to
  // a folder.
  if (!IS_INTRESOURCE(type)) return nullptr;
  switch (reinterpret_cast<std::uintptr_t>(type)) {
    case 1:
    case 12:
      *extension = ".cur";
      return "cursors";
    case 2:
      *extension = ".bmp";
      return "bitmaps";
    case 5:
      *extension = ".json";
      return "dialogs";
    default:
      return nullptr;
  }
}

}  // namespace

namespace afx {

HINSTANCE CreateModuleInstance(const char* name, const char* resourcePrefix) {
  auto& instances = chain().instances;
  instances.push_back(std::make_unique<ModuleInstance>(
      ModuleInstance{name ? name : "", resourcePrefix ? resourcePrefix : ""}));
  return instances.back().get();
}

std::string ResourcePath(HINSTANCE module, const char* type, UINT id) {
  const char* extension = nullptr;
  const char* folder = TypeFolder(type, &extension);
  if (!module || !folder || module->prefix.empty()) return {};
  // For prefix ":/kvmodule", RT_BITMAP and id 5 this gives ":/kvmodule/bitmaps/5.bmp".
  std::string path = module->prefix + "/" + folder + "/" + std::to_string(id) + extension;
  return QFile::exists(QString::fromStdString(path)) ? path : std::string();
}

std::string FindResourcePath(const char* type, UINT id) {
  // The search falls back to the application's handle when no module holds the resource, so
  // ResourcePath checks again and yields "" then.
  return ResourcePath(AfxFindResourceHandle(MAKEINTRESOURCE(id), type), type, id);
}

void SetAppResourceHandle(HINSTANCE app) { chain().app = app; }

}  // namespace afx

HINSTANCE AfxGetResourceHandle() { return chain().app; }

BOOL AfxInitExtensionModule(AFX_EXTENSION_MODULE& state, HMODULE module) {
  if (!module) return FALSE;
  state.hModule = module;
  state.hResource = module;
  state.bInitialized = TRUE;
  return TRUE;
}

// Clears only the flag; the handles stay in the state.
void AfxTermExtensionModule(AFX_EXTENSION_MODULE& state, BOOL /*bAll*/) { state.bInitialized = FALSE; }

CDynLinkLibrary::CDynLinkLibrary(AFX_EXTENSION_MODULE& state, BOOL bSystem)
    : m_hModule(state.hModule), m_hResource(state.hResource), m_bSystem(bSystem) {
  chain().libraries.push_back(this);
}

CDynLinkLibrary::~CDynLinkLibrary() {
  auto& libs = chain().libraries;
  libs.erase(std::remove(libs.begin(), libs.end(), this), libs.end());
}

HINSTANCE AfxFindResourceHandle(const char* name, const char* type) {
  // Resources named by string are not searched for; they go straight to the application.
  if (!IS_INTRESOURCE(name)) return AfxGetResourceHandle();
  const auto id = static_cast<UINT>(reinterpret_cast<std::uintptr_t>(name));
  const Chain& c = chain();
  if (c.app && !afx::ResourcePath(c.app, type, id).empty()) return c.app;
  for (CDynLinkLibrary* lib : c.libraries)
    if (!afx::ResourcePath(lib->m_hResource, type, id).empty()) return lib->m_hResource;
  return AfxGetResourceHandle();
}
