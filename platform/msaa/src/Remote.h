// Objects of other processes' windows: the proxy side (RemoteAccessible.cpp) and the owner's side
// (AccessibleServer.cpp).
#pragma once

#include <sys/types.h>

#include "msaa/accessible.h"

namespace zelora::msaa {

// The object (window, OBJID_...) of a window of another process, as a proxy.
HRESULT RemoteObjectFromWindow(HWND hwnd, LONG idObject, REFIID riid, void** out);
// AccessibleChildren for a proxy: the children come with their properties in one call. E_NOINTERFACE when
// `container` is not a proxy.
HRESULT RemoteChildren(IAccessible* container, LONG start, LONG count, VARIANT* out, LONG* obtained);

}  // namespace zelora::msaa
