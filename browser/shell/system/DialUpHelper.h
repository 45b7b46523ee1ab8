// Dial-up networking through the system's NetworkManager (D-Bus; the session bus instead of the system bus when
// ZELORA_NM_BUS is "session"). The entry dialled is the connection named by HKEY_CURRENT_USER "RemoteAccess"
// "InternetProfile", else the first by name of NetworkManager's dial-up connections (gsm, cdma, pppoe,
// bluetooth). Progress reaches the window given to Dial as the registered message "RasDialEvent" (wParam the
// state: 5 connecting, 8192 connected, 8193 disconnected; lParam a failure's reason, 0 when none). The helper only
// ever ends the connection it started itself; NetworkManager asks the desktop's secret agent for passwords, so
// the browser never asks for or holds them.
#pragma once

#include <memory>
#include <string>

#include "win/types.h"
#include "zelora/export.h"

ZELORA_API_BEGIN

class CAnnouncer;
class CDialUpWatch;

class CDialUpHelper {
 public:
  static constexpr WPARAM kStateConnecting = 5;
  static constexpr WPARAM kStateAuthenticated = 14;
  static constexpr WPARAM kStateConnected = 8192;
  static constexpr WPARAM kStateDisconnected = 8193;
  static constexpr LPARAM kErrorRefused = 1000;  // NetworkManager refused to start the connection

  explicit CDialUpHelper(CAnnouncer* announcer);
  ~CDialUpHelper();  // ends the connection this helper started, without a word
  CDialUpHelper(const CDialUpHelper&) = delete;
  CDialUpHelper& operator=(const CDialUpHelper&) = delete;

  // Starts the connection; its progress goes to `window`. Without NetworkManager a box says so (resource
  // string 117); without a connection to dial a box lists the connections there are (110).
  void Dial(HWND window);
  // Ends the connection this helper started (spoken and shown: 113, then 114 once it has ended).
  void HangUp();
  // Whether the connection this helper started is connecting or connected; forgets it when it is not.
  bool IsConnected();

  // The registered message "RasDialEvent".
  static UINT DialEventMessage();
  // The text of a failure's reason (lParam of the message).
  static std::string GetErrorText(LPARAM error);
  // What the frame says for an event: the failure's text with an error, else the state's text (5: 115,
  // 14: 116, 8192: 112, 8193: 114), empty for other states.
  static std::string EventText(WPARAM state, LPARAM error);

  // Called by the watch when NetworkManager reports a new state of the connection.
  void OnStateChanged(unsigned state, unsigned reason);

 private:
  void Forget();
  void Deactivate();

  CAnnouncer* announcer_ = nullptr;
  HWND window_ = nullptr;
  std::string active_;  // the active connection object this helper started; empty when none
  unsigned lastState_ = 0;
  std::unique_ptr<CDialUpWatch> watch_;
};

ZELORA_API_END
