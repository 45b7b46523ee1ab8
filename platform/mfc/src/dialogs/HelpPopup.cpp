// The help control's text pop-up: a top-level layer window ("hh_popup") whose window text is the help text,
// drawn as plain text at the record's point, closed by the next key or mouse click anywhere in the program.
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>
#include <mutex>

#include "Control.h"
#include "WndWidget.h"
#include "mfc/App.h"
#include "mfc/CommonDialogs.h"
#include "res/resources.h"
#include "win/text.h"

namespace zelora::mfc {
namespace {

class HelpPopupWnd;
HelpPopupWnd* gShown = nullptr;

class HelpPopupWnd : public CWnd {
 public:
  ~HelpPopupWnd() override {
    if (gShown == this) gShown = nullptr;
  }
  void PostNcDestroy() override { delete this; }

  bool Open(HWND owner, const QString& text, POINT pt) {
    static std::once_flag once;
    std::call_once(once, [] {
      WNDCLASSA wc{};
      wc.style = CS_SAVEBITS;
      wc.lpfnWndProc = &AfxWndProc;
      wc.lpszClassName = "hh_popup";
      RegisterClassA(&wc);
    });
    const std::string ansi = win::WideToAnsi(FromQString(text));
    if (!CreateEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, "hh_popup", ansi.c_str(), WS_POPUP | WS_BORDER, pt.x, pt.y, 10, 10,
                  owner, nullptr))
      return false;
    if (m_widget) {
      m_widget->setWindowFlags(Qt::ToolTip);
      auto* layout = new QVBoxLayout(m_widget);
      auto* label = new QLabel(m_widget);
      SetPlainLabel(label, text);
      label->setWordWrap(true);
      label->setMaximumWidth(400);
      layout->addWidget(label);
      layout->setContentsMargins(8, 6, 8, 6);
      const QSize size = layout->sizeHint();
      ::SetWindowPos(m_hWnd, nullptr, pt.x, pt.y, size.width(), size.height(), SWP_NOZORDER | SWP_NOACTIVATE);
    }
    ::ShowWindow(m_hWnd, SW_SHOWNA);
    NotifyWinEvent(EVENT_SYSTEM_CONTEXTHELPSTART, m_hWnd, OBJID_WINDOW, CHILDID_SELF);
    return true;
  }
};

// Closes the pop-up on the next key press or click of the program.
class Closer : public QObject {
 public:
  bool eventFilter(QObject*, QEvent* e) override {
    if (gShown && (e->type() == QEvent::KeyPress || e->type() == QEvent::MouseButtonPress)) {
      HelpPopupWnd* p = gShown;
      gShown = nullptr;
      NotifyWinEvent(EVENT_SYSTEM_CONTEXTHELPEND, p->m_hWnd, OBJID_WINDOW, CHILDID_SELF);
      p->DestroyWindow();
      return e->type() == QEvent::KeyPress;  // the key only closes the pop-up
    }
    return false;
  }
};

}  // namespace
}  // namespace zelora::mfc

HWND HtmlHelpA(HWND caller, LPCSTR, UINT command, DWORD_PTR data) {
  using namespace zelora::mfc;
  if (command != HH_DISPLAY_TEXT_POPUP || !data) return nullptr;
  const auto* popup = reinterpret_cast<const HH_POPUP*>(data);
  // The system's callers pass the record's size as the platform's 32-bit layout gave it (52).
  if (popup->cbStruct != 52 && popup->cbStruct != static_cast<int>(sizeof(HH_POPUP))) return nullptr;
  QString text;
  if (popup->pszText) {
    text = ToQString(zelora::win::AnsiToWide(popup->pszText));
  } else if (popup->idString) {
    char buf[4096] = {};
    LoadStringA(popup->hinst ? popup->hinst : AfxGetResourceHandle(), popup->idString, buf, sizeof buf);
    text = ToQString(zelora::win::AnsiToWide(buf));
  }
  if (gShown) gShown->DestroyWindow();
  static Closer* closer = nullptr;
  if (!closer && QCoreApplication::instance()) {
    closer = new Closer;
    QCoreApplication::instance()->installEventFilter(closer);
  }
  auto* wnd = new HelpPopupWnd;
  if (!wnd->Open(caller, text, popup->pt)) {
    delete wnd;
    return nullptr;
  }
  gShown = wnd;
  return wnd->m_hWnd;
}
