// The type information of OrvDaxLib, described with the COM layer's tables: the coclasses, the ten dual
// interfaces with their members in slot order and their DISPIDs, the outgoing DDaxBrowserEvents and the
// enumerations. IDispatch of the component's objects binds by name and DISPID through it
// (zelora::com::Dispatch<IDaxPacket, OrvDaxTypeLib> ...). CoDaxNodeSelector, IDaxNodeSelector, the hidden
// members and the PLAY_RATE enumerator are hidden: a listing leaves them out while they still bind.
#pragma once

#include "com/typeinfo.h"
#include "dax/com/OrvDaxLib.h"

// The library, built once on first use (a broken table throws std::logic_error naming the member).
const zelora::com::TypeLibrary& OrvDaxTypeLib();
// The library's description, for registration and tests.
zelora::com::tlb::Library OrvDaxTypeLibTables();
