// CEntityMapTable: a character code to two texts (how it is spoken, how it is shown).
#pragma once

#include <string>
#include <utility>

#include "speech_services/MapTable.h"

class CEntityMapTable : public CMapTable<int, std::pair<std::string, std::string>> {};
