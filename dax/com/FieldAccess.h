// CFieldAccess: how the faces that are plain records (packet attributes, document summaries) read and write a
// 32-bit field of theirs: a get copies it out (E_POINTER without a place), a put stores any value.
#pragma once

#include "com/com.h"

struct CFieldAccess {
  static HRESULT Get(LONG field, LONG* out) {
    if (!out) return E_POINTER;
    *out = field;
    return S_OK;
  }
  static HRESULT Put(LONG& field, LONG value) {
    field = value;
    return S_OK;
  }
};
