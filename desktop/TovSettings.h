// The browser's numbered settings as the reading program reads them: straight from the registry under
// HKEY_CURRENT_USER "Software\Orv\Zelora 3.04\Settings\<section>", afresh at every use, the caller's default
// on any failure (missing key or value, wrong type or size).
#pragma once

#include <string>

#include "speech_services/settings/SettingsCatalogue.h"

// By value name: the browser's settings, and the named values that live beside them ("tov_lang", BOOL "100").
int ReadIntSetting(const char* name, int defaultValue);
bool ReadBoolSetting(const char* name, bool defaultValue);
// A REG_SZ value in the process code page, at most 255 bytes.
std::string ReadStringSetting(const char* name, const std::string& defaultValue);
int ReadIntSetting(IntSetting id, int defaultValue);
bool ReadBoolSetting(BoolSetting id, bool defaultValue);
std::string ReadStringSetting(StringSetting id, const std::string& defaultValue);
// Whether the module title (lower case, as the hook library names a process) is one of the excluded
// applications, whose subkeys of "Software\Orv\Zelora 3.04\ExcludedApps" are named exactly so.
bool IsExcludedApplication(const std::string& title);
