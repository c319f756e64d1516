// _com_ptr_t: a slot that holds one counted reference to a COM object.
// Assigning takes the new reference before releasing the old one; emptying sets the slot empty
// before releasing, so code run by the release never sees the old object in the slot.
#pragma once

#include <cstddef>
#include <utility>

#include "platform/com/com_error.h"
#include "platform/com/unknown.h"

template <class T>
class _com_ptr_t {
 public:
  _com_ptr_t() = default;
  _com_ptr_t(std::nullptr_t) {}                             // NOLINT
  _com_ptr_t(T* p, bool addRef = true) : m_p(p) {           // NOLINT
    if (m_p && addRef) m_p->AddRef();
  }
  _com_ptr_t(const _com_ptr_t& other) : m_p(other.m_p) {
    if (m_p) m_p->AddRef();
  }
  _com_ptr_t(_com_ptr_t&& other) noexcept : m_p(std::exchange(other.m_p, nullptr)) {}
  ~_com_ptr_t() { Empty(); }

  _com_ptr_t& operator=(const _com_ptr_t& other) { return Assign(other.m_p); }
  _com_ptr_t& operator=(T* p) { return Assign(p); }
  _com_ptr_t& operator=(std::nullptr_t) {
    Empty();
    return *this;
  }
  _com_ptr_t& operator=(_com_ptr_t&& other) noexcept {
    if (this != &other) {
      T* old = std::exchange(m_p, std::exchange(other.m_p, nullptr));
      if (old) old->Release();
    }
    return *this;
  }

  // Creates a new object by program identifier into the slot. REGDB_E_CLASSNOTREG when the
  // identifier is unknown, E_NOINTERFACE when the object is no T; the slot is emptied then.
  HRESULT CreateInstance(const char* progId) {
    Empty();
    IUnknown* unknown = com::CreateByProgId(progId);
    if (!unknown) return REGDB_E_CLASSNOTREG;
    T* object = dynamic_cast<T*>(unknown);
    if (!object) {
      unknown->AddRef();
      unknown->Release();
      return E_NOINTERFACE;
    }
    Assign(object);
    return S_OK;
  }

  // Use of an empty slot raises _com_error with E_POINTER (0x80004003) and no description.
  T* operator->() const {
    if (!m_p) _com_issue_error(E_POINTER);
    return m_p;
  }
  T& operator*() const { return *operator->(); }
  T* GetInterfacePtr() const { return m_p; }
  explicit operator bool() const { return m_p != nullptr; }
  bool operator==(std::nullptr_t) const { return m_p == nullptr; }
  bool operator==(const T* p) const { return m_p == p; }

  // Releases the reference and empties the slot (empty first, then release).
  void Release() {
    if (!m_p) _com_issue_error(E_POINTER);
    Empty();
  }
  void Attach(T* p) {
    T* old = std::exchange(m_p, p);
    if (old) old->Release();
  }
  T* Detach() { return std::exchange(m_p, nullptr); }

 private:
  _com_ptr_t& Assign(T* p) {
    if (p) p->AddRef();
    T* old = std::exchange(m_p, p);
    if (old) old->Release();
    return *this;
  }
  void Empty() {
    T* old = std::exchange(m_p, nullptr);
    if (old) old->Release();
  }

  T* m_p = nullptr;
};
