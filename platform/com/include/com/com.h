// Everything of the COM layer's core: GUIDs, HRESULTs, IUnknown, BSTR, VARIANT, IDispatch and type
// information, the standard interfaces, smart wrappers, the object helpers and enumerators.
#pragma once

#include "com/base.h"
#include "com/bstr.h"
#include "com/dispatch.h"
#include "com/enum.h"
#include "com/guid.h"
#include "com/hresult.h"
#include "com/interfaces.h"
#include "com/object.h"
#include "com/ptr.h"
#include "com/unknown.h"
#include "com/variant.h"
#include "zelora/export.h"

ZELORA_API_BEGIN

ZELORA_API_END
