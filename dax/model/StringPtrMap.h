// CStringPtrMap: an ordered map from CDaxString keys to owned untyped pointers, with one built-in cursor.
//
// - Keys are unique and ordered by their 16-bit code units (the first difference decides; a prefix comes
//   first); a null key comes before every other key. Lookups are exact and case-sensitive.
// - Values are plain-data blocks that the map owns: RemoveAll (and the destructor) free them with std::free,
//   so they must come from std::malloc; NewValue makes one. RemoveKey and SetAt's replacement do not free the
//   value they drop (the caller still owns it).
// - The cursor is part of the map: MoveFirst/MoveLast/MoveTo/MoveNext/MovePrev place it, GetKeyAt/GetValueAt
//   read it. A cursor that is on no entry (never placed, moved past either end, or on an entry that was
//   removed) reads as null.
#pragma once

#include <cstdlib>
#include <map>
#include <memory>
#include <new>
#include <type_traits>

#include "dax/model/DaxString.h"

class CStringPtrMap {
 public:
  CStringPtrMap();
  CStringPtrMap(const CStringPtrMap&) = delete;
  CStringPtrMap& operator=(const CStringPtrMap&) = delete;
  virtual ~CStringPtrMap();

  // When the key is present, value := its value and true; else false.
  virtual bool Lookup(const CDaxString& key, void*& value) const;
  // Removes any entry with the key (its old value is not freed), then inserts key -> value; returns the cell
  // that holds the stored value.
  virtual void** SetAt(const CDaxString& key, void* value);
  // Frees every value, then removes every entry.
  virtual void RemoveAll();
  // Removes the entry with the key; its value is not freed.
  virtual void RemoveKey(const CDaxString& key);
  virtual long GetCount() const;
  virtual bool MoveFirst();
  virtual bool MoveLast();
  virtual bool MoveTo(const CDaxString& key);
  virtual bool MoveNext();
  virtual bool MovePrev();
  // The key and the value at the cursor (null when the cursor is on no entry).
  virtual const CDaxString* GetKeyAt() const;
  virtual void* GetValueAt() const;

  // A block for a value of plain data, allocated as the map frees it.
  template <class T>
    requires std::is_trivially_copyable_v<T>
  static T* NewValue(const T& value) {
    void* block = std::malloc(sizeof(T));
    if (!block) throw std::bad_alloc();
    return new (block) T(value);
  }

 private:
  struct KeyOrder {
    bool operator()(const CDaxString& a, const CDaxString& b) const;
  };
  using Entries = std::map<CDaxString, void*, KeyOrder>;

  void Erase(Entries::iterator at);

  std::unique_ptr<Entries> entries_;
  std::unique_ptr<Entries::iterator> cursor_;  // entries_->end() when on no entry
};
