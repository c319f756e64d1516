/*
 * Maps program identifiers to factory functions and creates objects by calling the one found.
 */
#include "platform/com/unknown.h"

#include <map>
#include <string>

namespace com {
namespace {
// Built on first use, so registration from another file's static initializer finds it ready.
std::map<std::string, Factory>& registry() {
  static auto* factories = new std::map<std::string, Factory>;  // lives to process end
  return *factories;
}
}  // namespace

void RegisterClassFactory(const char* progId, Factory factory) { registry()[progId] = factory; }

IUnknown* CreateByProgId(const char* progId) {
  if (!progId) return nullptr;
  const auto it = registry().find(progId);
  return it == registry().end() ? nullptr : it->second();
}

}  // namespace com
