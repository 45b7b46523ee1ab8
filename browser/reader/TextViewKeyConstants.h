// What the text view's key files share: the names of the key tables they use, the reading modes the keys test,
// the view's key timers and their periods, and the resource text the keys speak.
#pragma once

#include "browser/reader/TextViewKeyTable.h"
#include "mfc/String.h"
#include "speech_services/settings/ResourceStrings.h"
#include "win/types.h"

using zelora::reader::HistoryStep;
using zelora::reader::KeyAct;
using zelora::reader::KeyCommand;
using zelora::reader::KeypadColumn;
using zelora::reader::KeypadKey;
using zelora::reader::MainColumn;

// The reading modes the keys test and set.
constexpr int kKeysModeCaret = 1;
constexpr int kKeysModeTable = 8;
constexpr int kKeysModeMenu = 9;

// The view's key timers and their periods.
constexpr UINT_PTR kKeysTimerSecond2 = 1;
constexpr UINT_PTR kKeysTimerAdd = 2;
constexpr UINT_PTR kKeysTimerEnter = 3;
constexpr UINT_PTR kKeysTimerDecimal = 4;
constexpr UINT_PTR kKeysTimerSecond5 = 5;
constexpr UINT_PTR kKeysTimerSecond8 = 6;
constexpr UINT kKeysSecondPeriod = 400;
constexpr UINT kKeysEnterPeriod = 400;
constexpr UINT kKeysPrefixPeriod = 2000;

inline CString KeyResText(UINT id) { return CString(LoadResString(id)); }
