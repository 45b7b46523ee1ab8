// What the dialog tests share: Qt offscreen, the browser's resource library, a dialog driven by steps run
// once it shows, the help text of a control and a screenshot of a dialog.
#pragma once

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QWidget>

#include <functional>
#include <string>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "mfc/App.h"
#include "mfc/Controls.h"
#include "mfc/Dialog.h"
#include "testsupport/Support.h"
#include "win/module.h"
#include "win/user.h"
#include "testsupport/QtApp.h"

namespace dialogs {

using zelora::test::Pump;
using zelora::test::StartQt;

inline void LoadBrowserTexts() {
  static HMODULE res = LoadLibraryA("zelres.dll");
  ASSERT_NE(res, nullptr);
  AfxSetResourceHandle(res);
}

// A dialog whose steps run once it is shown, followed by the button `answer` (0: none; the steps end it).
template <class D>
class Driven : public D {
 public:
  template <class... A>
  explicit Driven(std::function<void(D&, HWND)> step, int answer, A&&... args)
      : D(std::forward<A>(args)...), step_(std::move(step)), answer_(answer) {}
  BOOL OnInitDialog() override {
    const BOOL result = D::OnInitDialog();
    this->PostMessage(WM_APP + 1, 0, 0);
    return result;
  }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message != WM_APP + 1) return D::WindowProc(message, wParam, lParam);
    if (step_) step_(*this, this->m_hWnd);
    if (answer_) this->PostMessage(WM_COMMAND, MAKEWPARAM(answer_, BN_CLICKED), 0);
    return 0;
  }

 private:
  std::function<void(D&, HWND)> step_;
  int answer_;
};

inline void Click(HWND d, int id) {
  ::SendMessageA(::GetDlgItem(d, id), BM_CLICK, 0, 0);
  Pump();
}

inline std::string Text(HWND h) {
  char buf[1024] = {};
  GetWindowTextA(h, buf, sizeof buf);
  return buf;
}

// Types lower-case letters into an edit, one key at a time.
inline void Type(HWND edit, const std::string& chars) {
  QWidget* w = zelora::mfc::ControlWidget(edit);
  for (char c : chars) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A + (c - 'a'), Qt::NoModifier, QString(QChar(c)));
    QCoreApplication::sendEvent(w, &press);
    Pump();
  }
}

inline bool Checked(HWND d, int id) { return ::SendDlgItemMessageA(d, id, BM_GETCHECK, 0, 0) == BST_CHECKED; }
inline bool Enabled(HWND d, int id) { return ::IsWindowEnabled(::GetDlgItem(d, id)) != FALSE; }

// The help pop-up now shown (null: none).
inline HWND ShownHelpPopup() {
  HWND popup = nullptr;
  EnumWindows(
      [](HWND h, LPARAM out) -> BOOL {
        char cls[32] = {};
        GetClassNameA(h, cls, sizeof cls);
        if (std::string(cls) != "hh_popup") return TRUE;
        *reinterpret_cast<HWND*>(out) = h;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&popup));
  return popup;
}

// Asks dialog `d` for the help of control `id`, as the help key or the caption's help button does.
inline void RequestHelp(HWND d, int id) {
  HELPINFO info{};
  info.cbSize = sizeof info;
  info.iContextType = HELPINFO_WINDOW;
  info.iCtrlId = id;
  info.hItemHandle = ::GetDlgItem(d, id);
  ::SendMessageA(d, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
  Pump();
}

// The text the help pop-up shows for control `id` of dialog `d` (the pop-up is closed again).
inline std::string HelpText(HWND d, int id) {
  RequestHelp(d, id);
  HWND popup = ShownHelpPopup();
  if (!popup) return "<no pop-up>";
  const std::string text = Text(popup);
  ::DestroyWindow(popup);
  Pump();
  return text;
}

// Saves a picture of the dialog as <name>.png in the test's temporary folder; answers the file's size.
inline long Screenshot(CWnd& dialog, const std::string& name) {
  static const std::string folder = zelora::test::TempDir("shots");
  const std::string path = folder + "/" + name + ".png";
  const QImage shot = dialog.GetWidget()->grab().toImage();
  if (shot.isNull() || !shot.save(QString::fromStdString(path), "PNG")) return 0;
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : 0;
}

}  // namespace dialogs
