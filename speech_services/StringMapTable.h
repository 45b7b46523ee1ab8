// CStringMapTable: text to text, keys compared bytewise.
#pragma once

#include <string>

#include "speech_services/MapTable.h"

class CStringMapTable : public CMapTable<std::string, std::string> {};
