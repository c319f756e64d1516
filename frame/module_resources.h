// The module's own instance handle: its resources lie under ":/kvmodule" in the Qt resource
// system, compiled into the library.
#pragma once

#include "platform/afx/module.h"

namespace kvmodule {
HINSTANCE ModuleInstance();
}
