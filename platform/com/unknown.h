// IUnknown: counted references of COM objects, and creation by program identifier.
#pragma once

#include <atomic>

#include "platform/win32/types.h"

struct IUnknown {
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;

 protected:
  virtual ~IUnknown() = default;
};

namespace com {

// Base of our COM objects: starts with no reference; the object deletes itself when the last
// reference is released.
class RefCounted : public IUnknown {
 public:
  ULONG AddRef() override { return ++m_refs; }
  ULONG Release() override {
    const ULONG left = --m_refs;
    if (left == 0) delete this;
    return left;
  }

 private:
  std::atomic<ULONG> m_refs{0};
};

using Factory = IUnknown* (*)();
// Registers a class under a program identifier such as "ADODB.Recordset".
void RegisterClassFactory(const char* progId, Factory factory);
// A new object with no reference taken, or nullptr when the identifier is unknown.
IUnknown* CreateByProgId(const char* progId);

}  // namespace com
