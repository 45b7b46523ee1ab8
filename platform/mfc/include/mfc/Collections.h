// The collections the system uses: growable arrays (of strings, integers, pointers, or any type) and lists.
// Indexes are checked: an index outside the array throws std::out_of_range instead of touching other memory.
#pragma once

#include <algorithm>
#include <list>
#include <stdexcept>
#include <vector>

#include "mfc/String.h"

typedef void* POSITION;

template <class TYPE, class ARG_TYPE = const TYPE&>
class CArray : public CObject {
 public:
  INT_PTR GetSize() const { return static_cast<INT_PTR>(items_.size()); }
  INT_PTR GetCount() const { return GetSize(); }
  INT_PTR GetUpperBound() const { return GetSize() - 1; }
  bool IsEmpty() const { return items_.empty(); }
  void SetSize(INT_PTR size, INT_PTR = -1) { items_.resize(static_cast<size_t>(std::max<INT_PTR>(size, 0))); }
  const TYPE& GetAt(INT_PTR i) const { return items_.at(Index(i)); }
  TYPE& ElementAt(INT_PTR i) { return items_.at(Index(i)); }
  void SetAt(INT_PTR i, ARG_TYPE v) { items_.at(Index(i)) = v; }
  void SetAtGrow(INT_PTR i, ARG_TYPE v) {
    if (i < 0) throw std::out_of_range("negative index");
    if (i >= GetSize()) SetSize(i + 1);
    items_[static_cast<size_t>(i)] = v;
  }
  const TYPE& operator[](INT_PTR i) const { return GetAt(i); }
  TYPE& operator[](INT_PTR i) { return ElementAt(i); }
  INT_PTR Add(ARG_TYPE v) {
    items_.push_back(v);
    return GetUpperBound();
  }
  void InsertAt(INT_PTR i, ARG_TYPE v, INT_PTR count = 1) {
    if (i < 0) throw std::out_of_range("negative index");
    if (i > GetSize()) SetSize(i);
    items_.insert(items_.begin() + i, static_cast<size_t>(std::max<INT_PTR>(count, 0)), v);
  }
  void RemoveAt(INT_PTR i, INT_PTR count = 1) {
    if (i < 0 || count < 0 || i + count > GetSize()) throw std::out_of_range("index outside the array");
    items_.erase(items_.begin() + i, items_.begin() + i + count);
  }
  void RemoveAll() { items_.clear(); }
  INT_PTR Append(const CArray& other) {
    INT_PTR start = GetSize();
    items_.insert(items_.end(), other.items_.begin(), other.items_.end());
    return start;
  }
  void Copy(const CArray& other) { items_ = other.items_; }
  TYPE* GetData() { return items_.data(); }
  const TYPE* GetData() const { return items_.data(); }

 private:
  static size_t Index(INT_PTR i) {
    if (i < 0) throw std::out_of_range("negative index");
    return static_cast<size_t>(i);
  }
  std::vector<TYPE> items_;
};

class CStringArray : public CArray<CString, const char*> {};
class CUIntArray : public CArray<UINT, UINT> {};
class CDWordArray : public CArray<DWORD, DWORD> {};
class CWordArray : public CArray<WORD, WORD> {};
class CByteArray : public CArray<BYTE, BYTE> {};
class CPtrArray : public CArray<void*, void*> {};
template <class BASE, class TYPE>
class CTypedPtrArray : public CArray<TYPE, TYPE> {};

// A list; a POSITION names an element and stays valid until that element is removed.
template <class TYPE, class ARG_TYPE = const TYPE&>
class CList : public CObject {
 public:
  INT_PTR GetCount() const { return static_cast<INT_PTR>(items_.size()); }
  INT_PTR GetSize() const { return GetCount(); }
  bool IsEmpty() const { return items_.empty(); }
  POSITION AddHead(ARG_TYPE v) {
    items_.push_front(v);
    return Pos(items_.begin());
  }
  POSITION AddTail(ARG_TYPE v) {
    items_.push_back(v);
    return Pos(std::prev(items_.end()));
  }
  TYPE& GetHead() { return items_.front(); }
  TYPE& GetTail() { return items_.back(); }
  TYPE RemoveHead() {
    TYPE v = items_.front();
    items_.pop_front();
    return v;
  }
  TYPE RemoveTail() {
    TYPE v = items_.back();
    items_.pop_back();
    return v;
  }
  void RemoveAll() { items_.clear(); }
  POSITION GetHeadPosition() const { return items_.empty() ? nullptr : Pos(items_.begin()); }
  TYPE& GetNext(POSITION& pos) {
    auto it = It(pos);
    TYPE& v = *it;
    ++it;
    pos = it == items_.end() ? nullptr : Pos(it);
    return v;
  }
  TYPE& GetAt(POSITION pos) { return *It(pos); }
  void RemoveAt(POSITION pos) { items_.erase(It(pos)); }
  POSITION Find(ARG_TYPE v) const {
    for (auto it = items_.begin(); it != items_.end(); ++it)
      if (*it == v) return Pos(it);
    return nullptr;
  }

 private:
  using Iter = typename std::list<TYPE>::const_iterator;
  POSITION Pos(Iter it) const { return const_cast<void*>(static_cast<const void*>(&*it)); }
  typename std::list<TYPE>::iterator It(POSITION pos) {
    for (auto it = items_.begin(); it != items_.end(); ++it)
      if (static_cast<void*>(&*it) == pos) return it;
    throw std::out_of_range("position not in the list");
  }
  std::list<TYPE> items_;
};

class CPtrList : public CList<void*, void*> {};
class CStringList : public CList<CString, const CString&> {};
