#include "browser/reader/SettingsMenu.h"

#include <iterator>

#include "browser/reader/Announcer.h"
#include "media/wave.h"
#include "speech_services/settings/ResourceStrings.h"
#include "speech_services/settings/Settings.h"
#include "win/files.h"
#include "win/keys.h"
#include "win/language.h"
#include "zelres/StringIds.h"

namespace {

// Node types.
enum : int {
  kPlain = 0,    // a group, or a setting without values yet
  kSetting = 1,  // a setting with value leaves
  kBoolLeaf = 2,
  kIntLeaf = 3,
  kTextLeaf = 4,   // the setting becomes the leaf's spoken text
  kEmptyLeaf = 5,  // the setting becomes ""
  kConfirmLeaf = 6,
};

constexpr int kNumberLabel = -2;  // spoken as the value
constexpr int kTextLabel = 0;     // spoken as the node's own text
constexpr const char* kVoiceware = "VOICEWARE Speech Synthesis Engine";
constexpr const char* kKavoder = "Kavoder";
constexpr const char* kChinese = "Orv TTS Chinese";

// The element classes of the speech group: their flag (follows the page voice), group label and help, voice
// INT (style, rate change and volume change follow it), text-before STRING and its value label, sound STRING.
struct ClassRow {
  BoolSetting flag;
  int label, help;
  IntSetting voice;
  StringSetting textBefore;
  int textLabel;
  StringSetting sound;
};
constexpr ClassRow kClasses[] = {
    {BoolSetting::kSearchResultVoiceLikePage, 1182, 1468, IntSetting::kSearchResultVoice, kNoStringSetting, 0,
     StringSetting::kSearchResultCue},
    {BoolSetting::kVisitedLinkVoiceLikePage, 1183, 1469, IntSetting::kVisitedLinkVoice,
     StringSetting::kVisitedLinkTextBefore, 1430, StringSetting::kVisitedLinkCue},
    {BoolSetting::kLinkVoiceLikePage, 1184, 1470, IntSetting::kLinkVoice, StringSetting::kLinkTextBefore, 1431,
     StringSetting::kLinkCue},
    {BoolSetting::kListItemVoiceLikePage, 1185, 1471, IntSetting::kListItemVoice, StringSetting::kListItemTextBefore,
     1432, StringSetting::kListItemCue},
    {BoolSetting::kHeadingVoiceLikePage, 1186, 1472, IntSetting::kHeadingVoice, StringSetting::kHeadingTextBefore, 1433,
     StringSetting::kHeadingCue},
    {BoolSetting::kMetaTextVoiceLikePage, 1187, 1473, IntSetting::kMetaTextVoice, kNoStringSetting, 0,
     StringSetting::kMetaTextCue},
    {BoolSetting::kStatusVoiceLikePage, 1188, 1474, IntSetting::kStatusVoice, kNoStringSetting, 0, kNoStringSetting},
    {BoolSetting::kMessageVoiceLikePage, 1189, 1475, IntSetting::kMessageVoice, kNoStringSetting, 0, kNoStringSetting},
};

}  // namespace

// A node of the menu. Its children form a circular list; it owns them.
struct CSettingsMenu::Node {
  Node(Node* p, int l, int h, int t, int v) : parent(p), label(l), help(h), type(t), value(v) {}
  ~Node() {
    while (first) delete first;
    if (parent) parent->Unlink(this);
  }
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

  // Appends a child after the current child and makes it current.
  Node* Add(int l, int h, int t, int v) {
    Node* n = new Node(this, l, h, t, v);
    if (!current) {
      first = current = n;
    } else {
      n->prev = current;
      n->next = current->next;
      current->next->prev = n;
      current->next = n;
      current = n;
    }
    if (t >= kBoolLeaf && type == kPlain) type = kSetting;
    return n;
  }
  void Unlink(Node* child) {
    if (child->next == child) {
      first = current = nullptr;
      return;
    }
    child->prev->next = child->next;
    child->next->prev = child->prev;
    if (first == child) first = child->next;
    if (current == child) current = child->next;
  }
  bool HasValues() const { return type == kSetting; }

  Node* parent;
  Node* prev = this;
  Node* next = this;
  Node* first = nullptr;
  Node* current = nullptr;
  int label;
  int help;
  int type;
  int value;  // a setting's index, a leaf's value
  CString text;
};

CSettingsMenu::CSettingsMenu(CSettings* settings, CAnnouncer* announcer, IDaxBrowser* browser,
                             IReaderHistory* history)
    : settings_(settings), announcer_(announcer), browser_(browser), history_(history) {
  if (browser_) browser_->AddRef();
  Build();
  Say(NodeText(current_));
}

CSettingsMenu::~CSettingsMenu() {
  if (browser_) browser_->Release();
  delete root_;
}

// ---- The tree ----

void CSettingsMenu::Build() {
  root_ = new Node(nullptr, 1479, 1479, kPlain, -1);
  root_->Add(1482, 1484, kPlain, -1);
  speech_ = root_->Add(1403, 1449, kPlain, -1);
  BuildSpeech(speech_);
  reading_ = root_->Add(1386, 1434, kPlain, -1);
  BuildReading(reading_);
  root_->current = root_->first;
  current_ = root_->first;
}

void CSettingsMenu::BuildSpeech(Node* g) {
  Node* page = g->Add(1181, 1467, kPlain, -1);
  AddVoiceLeaves(page->Add(1405, 1451, kPlain, Number(IntSetting::kPageVoice)));
  AddRateLeaves(page->Add(1408, 1454, kPlain, Number(IntSetting::kPageVoiceRate)));
  AddPageVolumeLeaves(page->Add(1409, 1455, kPlain, Number(IntSetting::kPageVoiceVolume)));
  page->current = page->first;
  for (const ClassRow& c : kClasses) {
    Node* group = g->Add(c.label, c.help, kPlain, -1);
    AddBool(group, 1410, 1456, c.flag);
    SetClassFlag(group, settings_->GetBool(c.flag) != 0);
  }
  AddBool(g, 1419, 1462, BoolSetting::kEchoWords);
  AddBool(g, 1420, 1463, BoolSetting::kEchoCharacters);
  AddBool(g, 481, 510, BoolSetting::kSpeechOn);
  AddBool(g, 1259, 510, BoolSetting::kAnnounceTaskSwitch);
  Node* digits = g->Add(455, 456, kPlain, Number(IntSetting::kTaskSwitchLevel));
  AddIntLeaves(digits, {{StringId::kOn, 2}, {StringId::kOff, 0}});
  AddBool(g, 832, 833, BoolSetting::kVoiceFlag);
  events_ = g->Add(199, 519, kPlain, Number(IntSetting::kEventAnnouncement));
  events_->Add(1218, 0, kIntLeaf, 0);
  events_->Add(1262, 0, kIntLeaf, 1);
  events_->Add(1261, 0, kIntLeaf, 2);
  std::vector<CString> cues;
  ListCueFiles(&cues);
  int value = 3;
  for (const CString& name : cues) events_->Add(kTextLabel, 0, kIntLeaf, value++)->text = name;
  SelectCurrent(events_);
  AddConfirmation(g, 1402, 1448);
  g->current = g->first;
}

void CSettingsMenu::BuildReading(Node* g) {
  const int language = settings_->GetInt(IntSetting::kInstallLanguage);
  if (language != zelora::win::kLangJapanese && language != zelora::win::kLangKorean) AddBool(g, 1389, 1438, BoolSetting::kConvertPdfToHtml);
  AddBool(g, 503, 1532, BoolSetting::kFramesAsOnePage);
  AddBool(g, 1388, 1437, BoolSetting::kHighlighting);
  AddIntLeaves(g->Add(504, 1533, kPlain, Number(IntSetting::kNewWindows)), {{196, 0}, {195, 1}, {197, 2}});
  AddBool(g, 507, 1539, BoolSetting::kExpandAbbreviations);
  AddBool(g, 1395, 1442, BoolSetting::kOfferDefaultBrowser);
  AddBool(g, 505, 1534, BoolSetting::kSkipUnspeakableLines);
  AddBool(g, 506, 1535, BoolSetting::kAnnounceTableSummary);
  AddBool(g, 1407, 1453, BoolSetting::kAnnounceAccessKeys);
  AddIntLeaves(g->Add(1544, 1545, kPlain, Number(IntSetting::kAnnounceRubyText)),
               {{1546, 0}, {1547, 1}, {1548, 2}, {1549, 3}});
  Node* days = g->Add(1397, 1445, kPlain, Number(IntSetting::kHistoryEntries));
  for (int v = 0; v <= 99; ++v) days->Add(kNumberLabel, 0, kIntLeaf, v);
  SelectCurrent(days);
  AddConfirmation(g, 1398, 1446);
  AddBool(g, 502, 1477, BoolSetting::kAutoMetaRefresh);
  Node* delay = g->Add(508, 1537, kPlain, Number(IntSetting::kMetaRefreshSeconds));
  for (int v = 2; v <= 1800; ++v) delay->Add(kNumberLabel, 0, kIntLeaf, v);
  SelectCurrent(delay);
  AddBool(g, 1387, 1435, BoolSetting::kAltNullAnnouncement);
  AddBool(g, 1396, 1443, BoolSetting::kAltEmptyAnnouncement);
  Node* cells = g->Add(1390, 1439, kPlain, Number(BoolSetting::kCellInfoAfter));
  cells->Add(1392, 0, kBoolLeaf, 1);
  cells->Add(1391, 0, kBoolLeaf, 0);
  SelectCurrent(cells);
  AddBool(g, 1393, 1440, BoolSetting::kReadColumnHeaders);
  AddBool(g, 1394, 1441, BoolSetting::kReadRowHeaders);
  AddIntLeaves(g->Add(1399, 1447, kPlain, Number(IntSetting::kDefaultReadingMode)), {{1400, 0}, {1401, 1}});
  AddConfirmation(g, 1402, 1448);
  g->current = g->first;
}

CSettingsMenu::Node* CSettingsMenu::AddBool(Node* parent, int label, int help, BoolSetting setting) {
  Node* n = parent->Add(label, help, kPlain, Number(setting));
  n->Add(StringId::kOn, 0, kBoolLeaf, 1);
  n->Add(StringId::kOff, 0, kBoolLeaf, 0);
  SelectCurrent(n);
  return n;
}

CSettingsMenu::Node* CSettingsMenu::AddConfirmation(Node* parent, int label, int help) {
  Node* n = parent->Add(label, help, kPlain, -1);
  n->Add(StringId::kOn, 0, kConfirmLeaf, 1);
  n->Add(StringId::kOff, 0, kConfirmLeaf, 0);
  SelectCurrent(n);
  return n;
}

void CSettingsMenu::AddIntLeaves(Node* setting, const std::vector<std::pair<int, int>>& leaves) {
  for (const auto& [label, value] : leaves) setting->Add(label, 0, kIntLeaf, value);
  SelectCurrent(setting);
}

void CSettingsMenu::AddVoiceLeaves(Node* setting) {
  AddIntLeaves(setting, {{1249, 0}, {1252, 1}, {1254, 2}, {1250, 3}, {1251, 4}, {1253, 5}, {1256, 6}, {1255, 7}});
}

void CSettingsMenu::AddStyleLeaves(Node* setting) { AddIntLeaves(setting, {{1414, 0}, {1415, 1}, {1416, 2}}); }

void CSettingsMenu::AddRateLeaves(Node* setting) {
  int from = 70, to = 700, step = 10, label = 1385;
  if (EngineIs(kKavoder)) {
    from = 80, to = 260, step = 20;
  } else if (EngineIs(kChinese)) {
    from = 80, to = 350, label = 1384;
  }
  for (int v = from; v <= to; v += step) setting->Add(label--, 0, kIntLeaf, v);
  SelectCurrent(setting);
}

void CSettingsMenu::AddPageVolumeLeaves(Node* setting) {
  int label = 1272;
  if (EngineIs(kVoiceware)) {
    for (int k = 1; k <= 10; ++k) setting->Add(label--, 0, kIntLeaf, 6553 * k);
  } else {
    for (int shift = 9; shift >= 0; --shift) setting->Add(label--, 0, kIntLeaf, 65535 >> shift);
  }
  SelectCurrent(setting);
}

void CSettingsMenu::AddRateChangeLeaves(Node* setting) {
  const bool kavoder = EngineIs(kKavoder);
  const int step = kavoder ? 20 : 10;
  const int limit = kavoder ? 100 : 200;
  int label = kavoder ? 1234 : 1219;
  for (int v = -limit; v < 0; v += step) setting->Add(label++, 0, kIntLeaf, v);
  label = 1218;
  for (int v = 0; v <= limit; v += step) setting->Add(label--, 0, kIntLeaf, v);
  SelectCurrent(setting);
}

void CSettingsMenu::AddVolumeChangeLeaves(Node* setting) {
  int label = 1244;
  for (int v = -4; v < 0; ++v) setting->Add(label++, 0, kIntLeaf, v);
  label = 1243;
  for (int v = 0; v <= 4; ++v) setting->Add(label--, 0, kIntLeaf, v);
  SelectCurrent(setting);
}

void CSettingsMenu::AddTextLeaves(Node* setting, int textLabel) {
  setting->Add(textLabel, 0, kTextLeaf, 0);
  setting->Add(532, 0, kEmptyLeaf, 0);
  SelectCurrent(setting);
}

int CSettingsMenu::ClassOf(const Node* group) const {
  if (!group || group->parent != speech_) return -1;
  for (size_t i = 0; i < std::size(kClasses); ++i) {
    if (kClasses[i].label == group->label) return static_cast<int>(i);
  }
  return -1;
}

void CSettingsMenu::BuildClassSubtree(Node* group) {
  const int i = ClassOf(group);
  if (i < 0) return;
  const ClassRow* c = &kClasses[i];
  AddVoiceLeaves(group->Add(1405, 1451, kPlain, Number(c->voice)));
  AddRateChangeLeaves(group->Add(1411, 1457, kPlain, Number(c->voice + 2)));
  if (EngineIs(kVoiceware)) AddVolumeChangeLeaves(group->Add(1412, 1458, kPlain, Number(c->voice + 3)));
  if (!EngineIs(kChinese)) AddStyleLeaves(group->Add(1413, 1459, kPlain, Number(c->voice + 1)));
  if (c->textBefore != kNoStringSetting)
    AddTextLeaves(group->Add(1417, 1460, kPlain, Number(c->textBefore)), c->textLabel);
  if (c->sound != kNoStringSetting) {
    AddTextLeaves(group->Add(1418, 1461, kPlain, Number(c->sound)), 1420 + Number(c->sound));
  }
}

// The class follows the page voice (on: its own settings are cleared and only the flag stays under it) or has
// its own (off: its settings are shown from the stored values).
void CSettingsMenu::SetClassFlag(Node* group, bool on) {
  const int i = ClassOf(group);
  if (i < 0 || !group->first) return;
  const ClassRow* c = &kClasses[i];
  Node* flag = group->first;  // node 1410 is always the first child
  while (flag->next != flag) delete flag->next;
  group->current = flag;
  if (on) {
    settings_->SetInt(c->voice, settings_->GetInt(IntSetting::kPageVoice));
    settings_->SetInt(c->voice + 1, 0);
    settings_->SetInt(c->voice + 2, 0);
    settings_->SetInt(c->voice + 3, 0);
    if (c->textBefore != kNoStringSetting) settings_->SetString(c->textBefore, "");
    if (c->sound != kNoStringSetting) settings_->SetString(c->sound, "");
  } else {
    BuildClassSubtree(group);
    group->current = flag;
  }
}

void CSettingsMenu::SetClassVoices(int voice) {
  for (const ClassRow& c : kClasses) {
    if (settings_->GetBool(c.flag)) settings_->SetInt(c.voice, voice);
  }
}

int CSettingsMenu::ListCueFiles(std::vector<CString>* names) {
  std::string folder = settings_->GetString(StringSetting::kProgramFolder);
  if (folder.empty() || (folder.back() != '\\' && folder.back() != '/')) folder += '\\';
  WIN32_FIND_DATAA found;
  HANDLE find = FindFirstFileA((folder + "*").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return -1;
  int count = 0;
  do {
    CString name(found.cFileName);
    name.MakeLower();
    if (name.GetLength() >= 4 && name.Right(4) == ".mid") {
      names->push_back(name);
      ++count;
    }
  } while (FindNextFileA(find, &found));
  FindClose(find);
  return count;
}

// ---- Current values ----

// The leaf that shows the stored value; the first leaf when no leaf holds it.
void CSettingsMenu::SelectCurrent(Node* setting) {
  Node* first = setting->first;
  if (!first) return;
  Node* chosen = nullptr;
  Node* n = first;
  do {
    bool match = false;
    switch (n->type) {
      case kBoolLeaf:
        match = n->value == (settings_->GetBool(setting->value) ? 1 : 0);
        break;
      case kIntLeaf:
        if (setting->label == 455) {
          match = n->value == (settings_->GetInt(IntSetting::kTaskSwitchLevel) == 2 ? 2 : 0);
        } else if (setting == events_ && settings_->GetInt(IntSetting::kEventAnnouncement) > 2) {
          CString wanted(settings_->GetString(StringSetting::kActivateableCue));
          wanted.MakeLower();
          match = n->label == kTextLabel && n->text == wanted;
        } else if (setting->label == 1409 && setting->value == 8 && EngineIs(kVoiceware)) {
          DWORD volume = 0;
          waveOutGetVolume(HWAVEOUT{}, &volume);
          savedVolume_ = volume;
          const int v = static_cast<int>(volume & 0xFFFF);
          match = n->value == (v > 3276 ? ((v + 3276) / 6553) * 6553 : 6553);
        } else {
          match = n->value == settings_->GetInt(setting->value);
        }
        break;
      case kTextLeaf:
        match = !settings_->GetString(setting->value).empty();
        break;
      case kEmptyLeaf:
        match = settings_->GetString(setting->value).empty();
        break;
      case kConfirmLeaf:
        match = n->value == 0;
        break;
      default:
        break;
    }
    if (match) chosen = n;
    n = n->next;
  } while (!chosen && n != first);
  setting->current = chosen ? chosen : first;
}

// Makes every node under `node` show the stored values again; class groups are rebuilt by their flag.
void CSettingsMenu::Refresh(Node* node) {
  Node* first = node->first;
  if (!first) return;
  Node* n = first;
  do {
    if (const int i = ClassOf(n); i >= 0) {
      SelectCurrent(n->first);
      SetClassFlag(n, settings_->GetBool(kClasses[i].flag) != 0);
    } else if (n->HasValues()) {
      SelectCurrent(n);
    } else {
      Refresh(n);
    }
    n = n->next;
  } while (n != first);
}

// ---- Keys ----

int CSettingsMenu::OnKey(UINT key) {
  switch (key) {
    case VK_CLEAR: key = VK_NUMPAD5; break;
    case VK_LEFT: key = VK_NUMPAD4; break;
    case VK_UP: key = VK_NUMPAD8; break;
    case VK_RIGHT: key = VK_NUMPAD6; break;
    case VK_DOWN: key = VK_NUMPAD2; break;
    default: break;
  }
  if (key == VK_RETURN || key == VK_CONTROL) {
    if (cancelArmed_) {
      settings_->Reload();
      SayString(1480);
      if (EngineIs(kVoiceware)) waveOutSetVolume(HWAVEOUT{}, savedVolume_);
      return 0;
    }
    cancelArmed_ = true;
    return 1;
  }
  cancelArmed_ = false;
  switch (key) {
    case VK_NUMPAD2:
    case VK_NUMPAD8:
      current_ = key == VK_NUMPAD2 ? current_->next : current_->prev;
      if (current_->parent) current_->parent->current = current_;
      Say(NodeText(current_));
      break;
    case VK_NUMPAD5:
      Say(NodeText(current_));
      break;
    case VK_NUMPAD4:
    case VK_NUMPAD6:
      if (current_->HasValues() && current_->current) {
        Node* leaf = key == VK_NUMPAD4 ? current_->current->prev : current_->current->next;
        current_->current = leaf;
        Say(ValueText(leaf));
        Apply(current_, leaf);
      } else if (key == VK_NUMPAD4) {
        SayString(1164);
      } else if (current_->current) {
        current_ = current_->current;
        Say(NodeText(current_));
      } else {
        SayString(1483);
      }
      break;
    case VK_MULTIPLY:
      current_ = current_->parent ? current_->parent : root_;
      if (current_ == root_) {
        CloseMenu();
        Say(NodeText(current_));
        return 0;
      }
      Say(NodeText(current_));
      break;
    case VK_DIVIDE:
      SayString(current_->help);
      break;
    default:
      SayString(1164);
      break;
  }
  return 1;
}

void CSettingsMenu::Apply(Node* setting, Node* leaf) {
  switch (leaf->type) {
    case kBoolLeaf:
      settings_->SetBool(setting->value, leaf->value);
      if (setting->label == 1410) SetClassFlag(setting->parent, leaf->value != 0);
      break;
    case kIntLeaf:
      settings_->SetInt(setting->value, leaf->value);
      if (setting->value == 9) SetClassVoices(leaf->value);
      if (setting->label == 1409 && setting->value == 8 && EngineIs(kVoiceware)) {
        waveOutSetVolume(HWAVEOUT{}, static_cast<DWORD>(leaf->value) * 65537u);
      }
      break;
    case kTextLeaf:
      settings_->SetString(setting->value, ValueText(leaf).Str());
      break;
    case kEmptyLeaf:
      settings_->SetString(setting->value, "");
      break;
    case kConfirmLeaf:
      if (leaf->value != 1) break;
      if (setting->label == 1402 && setting->parent == speech_) {
        settings_->ResetSpeechDefaults();
        Refresh(speech_);
        SetClassVoices(settings_->GetInt(IntSetting::kPageVoice));
      } else if (setting->label == 1402 && setting->parent == reading_) {
        settings_->ResetReadingDefaults();
        settings_->SetInt(IntSetting::kDefaultReadingMode, 0);
        Refresh(reading_);
      } else if (setting->label == 1398 && history_) {
        history_->ClearHistory();
      }
      setting->current = leaf->next;  // back to "no"
      break;
    default:
      break;
  }
}

void CSettingsMenu::CloseMenu() {
  if (browser_) {
    browser_->put_DisplayNoAlt(settings_->GetBool(BoolSetting::kAltNullAnnouncement));
    browser_->put_BoolSetting(ALT_NULL_ANNOUNCEMENT, settings_->GetBool(BoolSetting::kAltNullAnnouncement));
    browser_->put_BoolSetting(ALT_EMPTY_ANNOUNCEMENT, settings_->GetBool(BoolSetting::kAltEmptyAnnouncement));
    browser_->put_BoolSetting(ANNOUNCE_TABLE_SUMMARY, settings_->GetBool(BoolSetting::kAnnounceTableSummary));
    browser_->put_BoolSetting(TXT_VIEW_ABBREV_EXPAND, settings_->GetBool(BoolSetting::kExpandAbbreviations));
    browser_->put_IntSetting(ANNOUNCE_RUBY_TEXT_VAL, settings_->GetInt(IntSetting::kAnnounceRubyText));
    browser_->put_BoolSetting(CONVERT_PDF_TO_HTML, settings_->GetBool(BoolSetting::kConvertPdfToHtml));
    browser_->put_Highlighting(settings_->GetBool(BoolSetting::kHighlighting));
    browser_->put_BoolSetting(CELL_INFO_AFTER, settings_->GetBool(BoolSetting::kCellInfoAfter));
    browser_->put_BoolSetting(READ_ROW_HEADERS, settings_->GetBool(BoolSetting::kReadRowHeaders));
    browser_->put_BoolSetting(READ_COLUMN_HEADERS, settings_->GetBool(BoolSetting::kReadColumnHeaders));
    browser_->put_IntSetting(EVENT_ANNOUNCEMENT, settings_->GetInt(IntSetting::kEventAnnouncement));
  }
  if (events_->current && events_->current->value > 1)
    settings_->SetString(StringSetting::kActivateableCue, events_->current->text.Str());
  settings_->Save();
}

// ---- Speaking ----

CString CSettingsMenu::ValueText(const Node* leaf) {
  if (leaf->label == kNumberLabel) {
    CString s;
    s.Format("%i", leaf->value);
    return s;
  }
  if (leaf->label == kTextLabel) return leaf->text;
  return CString(LoadResString(static_cast<UINT>(leaf->label)));
}

CString CSettingsMenu::NodeText(const Node* node) {
  CString s = ValueText(node);
  if (node->HasValues() && node->current) s += " " + ValueText(node->current);
  return s;
}

int CSettingsMenu::CurrentLabel() const { return current_->label; }

void CSettingsMenu::Say(const CString& text) {
  if (announcer_) announcer_->Speak(text, /*flush=*/true);
}

void CSettingsMenu::SayString(int id) { Say(CString(LoadResString(static_cast<UINT>(id)))); }

bool CSettingsMenu::EngineIs(const char* name) { return settings_->GetString(StringSetting::kEngineName) == name; }
