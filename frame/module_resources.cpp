#include "frame/module_resources.h"

#include <QtGlobal>

// Registers the resources compiled into this library (normally done by a static initialiser
// that a shared library may run after ours).
static void InitModuleResources() { Q_INIT_RESOURCE(kvmodule_resources); }

namespace kvmodule {
HINSTANCE ModuleInstance() {
  static HINSTANCE instance = [] {
    InitModuleResources();
    return afx::CreateModuleInstance("kvmodule", ":/kvmodule");
  }();
  return instance;
}
}  // namespace kvmodule
