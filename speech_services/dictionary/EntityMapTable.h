// CEntityMapTable: a character code to two texts (how it is spoken, how it is shown).
#pragma once

#include <string>
#include <utility>

#include "speech_services/dictionary/MapTable.h"
#include "zelora/export.h"

ZELORA_API_BEGIN

class CEntityMapTable : public CMapTable<int, std::pair<std::string, std::string>> {};

ZELORA_API_END
