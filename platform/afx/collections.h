// CList: the framework's doubly linked list with POSITION cursors.
// A POSITION names one node; it stays valid until that node is removed or the list is emptied.
// GetNext and GetPrev return the element at the position and move it on (null past the end).
#pragma once

#include <cstddef>
#include <utility>

struct __POSITION {};
using POSITION = __POSITION*;

template <class TYPE, class ARG_TYPE = const TYPE&>
class CList {
 public:
  CList() = default;
  ~CList() { RemoveAll(); }
  CList(const CList&) = delete;
  CList& operator=(const CList&) = delete;

  int GetCount() const { return m_count; }
  int GetSize() const { return m_count; }
  bool IsEmpty() const { return m_count == 0; }

  TYPE& GetHead() { return m_head->value; }
  const TYPE& GetHead() const { return m_head->value; }
  TYPE& GetTail() { return m_tail->value; }
  const TYPE& GetTail() const { return m_tail->value; }

  POSITION AddHead(ARG_TYPE value) { return Link(new Node{value, nullptr, m_head}); }
  POSITION AddTail(ARG_TYPE value) { return Link(new Node{value, m_tail, nullptr}); }
  TYPE RemoveHead() { return Take(m_head); }
  TYPE RemoveTail() { return Take(m_tail); }
  void RemoveAt(POSITION position) { Take(AsNode(position)); }
  void RemoveAll() {
    for (Node* n = m_head; n;) {
      Node* next = n->next;
      delete n;
      n = next;
    }
    m_head = m_tail = nullptr;
    m_count = 0;
  }

  POSITION GetHeadPosition() const { return AsPosition(m_head); }
  POSITION GetTailPosition() const { return AsPosition(m_tail); }
  TYPE& GetNext(POSITION& position) { return Step(position, true); }
  const TYPE& GetNext(POSITION& position) const { return Step(position, true); }
  TYPE& GetPrev(POSITION& position) { return Step(position, false); }
  const TYPE& GetPrev(POSITION& position) const { return Step(position, false); }
  TYPE& GetAt(POSITION position) { return AsNode(position)->value; }
  const TYPE& GetAt(POSITION position) const { return AsNode(position)->value; }
  void SetAt(POSITION position, ARG_TYPE value) { AsNode(position)->value = value; }

  // The first position after `startAfter` (from the head when null) holding `value`, or null.
  POSITION Find(ARG_TYPE value, POSITION startAfter = nullptr) const {
    for (Node* n = startAfter ? AsNode(startAfter)->next : m_head; n; n = n->next)
      if (n->value == value) return AsPosition(n);
    return nullptr;
  }

 private:
  struct Node : __POSITION {
    Node(ARG_TYPE v, Node* p, Node* n) : value(v), prev(p), next(n) {}
    TYPE value;
    Node* prev;
    Node* next;
  };
  static Node* AsNode(POSITION p) { return static_cast<Node*>(p); }
  static POSITION AsPosition(Node* n) { return n; }

  POSITION Link(Node* n) {
    (n->prev ? n->prev->next : m_head) = n;
    (n->next ? n->next->prev : m_tail) = n;
    ++m_count;
    return n;
  }
  TYPE Take(Node* n) {
    (n->prev ? n->prev->next : m_head) = n->next;
    (n->next ? n->next->prev : m_tail) = n->prev;
    --m_count;
    TYPE value = std::move(n->value);
    delete n;
    return value;
  }
  TYPE& Step(POSITION& position, bool forward) const {
    Node* n = AsNode(position);
    position = AsPosition(forward ? n->next : n->prev);
    return n->value;
  }

  Node* m_head = nullptr;
  Node* m_tail = nullptr;
  int m_count = 0;
};
