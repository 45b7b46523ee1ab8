// CStringMapTable: text to text, keys compared bytewise.
#pragma once

#include <string>

#include "speech_services/dictionary/MapTable.h"
#include "zelora/export.h"

ZELORA_API_BEGIN

class CStringMapTable : public CMapTable<std::string, std::string> {};

ZELORA_API_END
