// The texts shown before and after links, visited links, headings and list items: the page component's name
// for each and the setting that holds it, in the order the component is given them.
#pragma once

#include "dax/com/OrvDaxLib.h"
#include "speech_services/settings/SettingsCatalogue.h"

// A text setting as the page component names it.
struct ComponentTextSetting {
  DAX_STRING_SETTING key;
  StringSetting id;
};

inline constexpr ComponentTextSetting kClassTextSettings[] = {
    {LINK_TEXT_BEFORE, StringSetting::kLinkTextBefore},
    {LINK_TEXT_AFTER, StringSetting::kLinkTextAfter},
    {VLINK_TEXT_BEFORE, StringSetting::kVisitedLinkTextBefore},
    {VLINK_TEXT_AFTER, StringSetting::kVisitedLinkTextAfter},
    {HEADING_TEXT_BEFORE, StringSetting::kHeadingTextBefore},
    {HEADING_TEXT_AFTER, StringSetting::kHeadingTextAfter},
    {LIST_TEXT_BEFORE, StringSetting::kListItemTextBefore},
    {LIST_TEXT_AFTER, StringSetting::kListItemTextAfter},
};
