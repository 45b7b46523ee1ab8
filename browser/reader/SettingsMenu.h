// CSettingsMenu: the spoken settings menu. A tree of nodes labelled by resource strings: groups, settings and,
// under each setting, its values. Every key moves or changes something and speaks the result; each change goes
// into the settings store at once (in memory). Leaving through the top level pushes the component's settings
// into it and saves; Enter twice cancels by reloading the stored settings.
//
// Decisions:
// - A stored value that no value of the list holds makes the first value current (after one round).
// - Node 455 (numbers as digits) shows and writes INT 6, 2 for on and 0 for off, as the settings dialog does.
// - The engine-dependent lists and nodes follow the engine name in STRING 1, even for names of engines that
//   are not installed.
#pragma once

#include <string>
#include <vector>

#include "browser/reader/ReaderPorts.h"
#include "dax/com/OrvDaxLib.h"
#include "mfc/String.h"
#include "speech_services/settings/SettingsCatalogue.h"
#include "zelora/export.h"

ZELORA_API_BEGIN

class CAnnouncer;
class CSettings;

class CSettingsMenu {
 public:
  // Builds the tree, makes the first top-level node current and speaks its label. The browser is held with a
  // reference; the other three are not owned.
  CSettingsMenu(CSettings* settings, CAnnouncer* announcer, IDaxBrowser* browser, IReaderHistory* history);
  virtual ~CSettingsMenu();
  CSettingsMenu(const CSettingsMenu&) = delete;
  CSettingsMenu& operator=(const CSettingsMenu&) = delete;

  // A key (virtual key code): 1 while the menu stays open, 0 once it has closed.
  int OnKey(UINT key);
  // Every element class that follows the page voice gets this voice.
  void SetClassVoices(int voice);
  // The lower-case names of the ".mid" files of the program folder (STRING 32), in the order found; -1 when
  // the folder cannot be listed.
  int ListCueFiles(std::vector<CString>* names);

  // The label (resource string) of the current node.
  int CurrentLabel() const;

 private:
  struct Node;

  void Build();
  void BuildSpeech(Node* group);
  void BuildReading(Node* group);
  void BuildClassGroup(Node* group, bool apply);
  void BuildClassSubtree(Node* group);
  void SetClassFlag(Node* group, bool on);
  Node* AddBool(Node* parent, int label, int help, BoolSetting setting);
  Node* AddConfirmation(Node* parent, int label, int help);
  void AddIntLeaves(Node* setting, const std::vector<std::pair<int, int>>& leaves);
  void AddRateLeaves(Node* setting);
  void AddPageVolumeLeaves(Node* setting);
  void AddRateChangeLeaves(Node* setting);
  void AddVolumeChangeLeaves(Node* setting);
  void AddVoiceLeaves(Node* setting);
  void AddStyleLeaves(Node* setting);
  void AddTextLeaves(Node* setting, int textLabel);
  void SelectCurrent(Node* setting);
  void Refresh(Node* node);
  void Apply(Node* setting, Node* leaf);
  void CloseMenu();
  CString NodeText(const Node* node);
  CString ValueText(const Node* leaf);
  void Say(const CString& text);
  void SayString(int id);
  // The index of a class group in the table of element classes, -1 for any other node.
  int ClassOf(const Node* group) const;
  bool EngineIs(const char* name);

  CSettings* settings_;
  CAnnouncer* announcer_;
  IDaxBrowser* browser_;
  IReaderHistory* history_;
  Node* root_ = nullptr;
  Node* current_ = nullptr;
  Node* speech_ = nullptr;
  Node* reading_ = nullptr;
  Node* events_ = nullptr;  // node 199
  bool cancelArmed_ = false;
  DWORD savedVolume_ = 0;
};

ZELORA_API_END
