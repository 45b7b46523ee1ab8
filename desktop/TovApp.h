// CTovApp: the reading program's start-up. It waits for a running disk check, reads the command words, looks
// for another instance by window title, and either becomes the running instance (engine start, the modal main
// dialog, hooks removed and engine closed afterwards) or passes "TOV_STOP" on, starts the browser, and ends.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "TovCommandLine.h"
#include "mfc/App.h"

class CTovApp : public CWinApp {
 public:
  CTovApp();
  BOOL InitInstance() override;

  // The arguments after the program path (set before InitInstance).
  void SetArguments(std::vector<std::string> args) { args_ = std::move(args); }
  const std::string& ProgramFolder() const { return programFolder_; }

  // What start-up decided; tests read it.
  enum class Outcome { kNone, kRunning, kEnded, kStopSent, kToggleStarted, kBrowserStarted, kSpeechFailed };
  Outcome LastOutcome() const { return outcome_; }

 private:
  std::vector<std::string> args_;
  std::string programFolder_;
  Outcome outcome_ = Outcome::kNone;

};

// The disk-check wait: while a window of class "ScanDskWDlgClass" exists, pause 1000 ms, at most 60 times.
void WaitForDiskCheck();
// A top-level window titled "Varnook" or with resource text 168 (not `except`); null when none.
HWND FindOtherInstance(HWND except = nullptr);
// Engine start (flag 1: tables, then speech; the result of the start) and close (flag 0; 1).
int SpeechStartStop(int flag, const std::string& programFolder);
