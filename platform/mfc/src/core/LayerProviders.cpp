// What the library gives the window layer: screen answers from Qt, painting through the widgets, the
// choice of pop-up menus, menu bars, the pre-translation of messages; and the scripted answers of modal steps.
#include <QApplication>
#include <QDir>
#include <QFont>
#include <QFontInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QPalette>
#include <QScreen>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <sstream>

#include "Control.h"
#include "MenuPopupWindow.h"
#include "WndWidget.h"
#include "mfc/App.h"
#include "win/text.h"

namespace zelora::mfc {
namespace {

std::mutex gScriptMutex;
std::deque<int> gScript;
bool gScriptLoaded = false;

void LoadScriptLocked() {
  if (gScriptLoaded) return;
  gScriptLoaded = true;
  const char* env = std::getenv("ZELORA_UI_SCRIPT");
  if (!env) return;
  std::stringstream s(env);
  std::string item;
  while (std::getline(s, item, ',')) {
    char* end = nullptr;
    long v = std::strtol(item.c_str(), &end, 10);
    if (end && *end == 0 && !item.empty()) gScript.push_back(static_cast<int>(v));
  }
}

bool HaveGui() { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }

WndWidget* WidgetOf(HWND hwnd) {
  CWnd* w = CWnd::FromHandlePermanent(hwnd);
  return w ? dynamic_cast<WndWidget*>(w->GetWidget()) : nullptr;
}

int Metric(int index, bool* known) {
  *known = false;
  if (!HaveGui()) return 0;
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return 0;
  const QRect g = screen->geometry();
  switch (index) {
    case SM_CXSCREEN: *known = true; return g.width();
    case SM_CYSCREEN: *known = true; return g.height();
    default: return 0;
  }
}

COLORREF Color(int index, bool* known) {
  *known = false;
  if (!HaveGui()) return 0;
  const QPalette p = QApplication::palette();
  QColor c;
  switch (index) {
    case COLOR_WINDOW: c = p.color(QPalette::Base); break;
    case COLOR_WINDOWTEXT: c = p.color(QPalette::Text); break;
    case COLOR_HIGHLIGHT: c = p.color(QPalette::Highlight); break;
    case COLOR_HIGHLIGHTTEXT: c = p.color(QPalette::HighlightedText); break;
    case COLOR_BTNFACE: c = p.color(QPalette::Button); break;
    case COLOR_BTNTEXT: c = p.color(QPalette::ButtonText); break;
    default: return 0;
  }
  *known = true;
  return RGB(c.red(), c.green(), c.blue());
}

bool IconTitleFont(LOGFONTW* font) {
  if (!HaveGui()) return false;
  const QFont f = QApplication::font();
  std::memset(font, 0, sizeof *font);
  const int dpi = 96;
  font->lfHeight = f.pointSizeF() > 0 ? -static_cast<LONG>(f.pointSizeF() * dpi / 72 + 0.5) : -f.pixelSize();
  font->lfWeight = f.bold() ? FW_BOLD : FW_NORMAL;
  font->lfItalic = f.italic();
  font->lfUnderline = f.underline();
  font->lfStrikeOut = f.strikeOut();
  font->lfCharSet = DEFAULT_CHARSET;
  const QString face = QFontInfo(f).family().left(LF_FACESIZE - 1);
  std::memcpy(font->lfFaceName, face.utf16(), static_cast<size_t>(face.size()) * 2);
  return true;
}

bool WorkArea(RECT* area) {
  if (!HaveGui() || !QGuiApplication::primaryScreen()) return false;
  const QRect g = QGuiApplication::primaryScreen()->availableGeometry();
  *area = RECT{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
  return true;
}

int Box(HWND owner, std::u16string_view text, std::u16string_view caption, UINT type) {
  // Nobody could answer the box: it answers its default button at once.
  if (NobodyToAnswer()) return win::user::DefaultMessageBoxButton(type);
  return RunMessageBox(owner, text, caption, type);
}

void Beep(UINT) { QApplication::beep(); }

void Invalidate(HWND hwnd, const RECT* rect, bool) {
  WndWidget* w = WidgetOf(hwnd);
  if (!w) return;
  const RECT in = win::user::ClientInsets(hwnd);
  if (rect) w->update(rect->left + in.left, rect->top + in.top, rect->right - rect->left, rect->bottom - rect->top);
  else w->update();
}

void Update(HWND hwnd) {
  if (WndWidget* w = WidgetOf(hwnd)) w->repaint();
}

void Lock(HWND hwnd, bool locked) {
  if (WndWidget* w = WidgetOf(hwnd)) w->setUpdatesEnabled(!locked);
  else if (Control* c = Control::Of(hwnd)) c->HoldDrawing(locked);
}

UINT Choose(HMENU menu, UINT flags, int x, int y, HWND owner) {
  int answer;
  if (TakeScriptedAnswer(&answer)) return static_cast<UINT>(answer);
  if (!HaveGui() || QGuiApplication::platformName() == "offscreen") return 0;
  QMenu popup(WidgetOf(owner));
  UINT chosen = 0;
  // The caller has initialised the menu itself; the pop-up is then shown as the menu bar's are.
  MenuPopupWindow::Fill(&popup, menu, owner, 0, std::u16string(), false, !(flags & TPM_NONOTIFY),
                        [&chosen](UINT id) { chosen = id; });
  popup.exec(QPoint(x, y));  // a nested loop: the layer's queue is still pumped
  return chosen;
}

void MenuBarChanged(HWND hwnd) {
  if (WndWidget* w = WidgetOf(hwnd)) w->RebuildMenuBar();
}

bool PreTranslate(MSG* msg) {
  if (CWinApp* app = AfxGetApp()) return app->PreTranslateMessage(msg);
  return WalkPreTranslate(msg);
}

}  // namespace

bool NobodyToAnswer() {
  return !HaveGui() || (QGuiApplication::platformName() == "offscreen" && !HasScriptedAnswer());
}

void PushScriptedAnswer(int answer) {
  std::lock_guard<std::mutex> lock(gScriptMutex);
  LoadScriptLocked();
  gScript.push_back(answer);
}

bool HasScriptedAnswer() {
  std::lock_guard<std::mutex> lock(gScriptMutex);
  LoadScriptLocked();
  return !gScript.empty();
}

bool TakeScriptedAnswer(int* answer) {
  std::lock_guard<std::mutex> lock(gScriptMutex);
  LoadScriptLocked();
  if (gScript.empty()) return false;
  *answer = gScript.front();
  gScript.pop_front();
  return true;
}

std::string Screenshot(CWnd* wnd, const char* name) {
  const char* dir = std::getenv("ZELORA_SCREENSHOT_DIR");
  if (!dir || !*dir || !wnd || !wnd->GetWidget()) return {};
  QDir().mkpath(QString::fromUtf8(dir));
  const std::string path = std::string(dir) + "/" + name + ".png";
  return wnd->GetWidget()->grab().save(QString::fromStdString(path), "PNG") ? path : std::string();
}

void InstallLayerProviders() {
  static std::once_flag once;
  std::call_once(once, [] {
    static win::user::DisplayProvider display;
    display.systemMetric = &Metric;
    display.sysColor = &Color;
    display.iconTitleFont = &IconTitleFont;
    display.workArea = &WorkArea;
    display.messageBox = &Box;
    Control::RegisterClasses();
    display.beep = &Beep;
    win::user::SetDisplayProvider(&display);
    static win::user::PaintProvider paint;
    paint.invalidate = &Invalidate;
    paint.update = &Update;
    paint.lock = &Lock;
    win::user::SetPaintProvider(&paint);
    win::user::SetMenuChooser(&Choose);
    win::user::SetMenuBarListener(&MenuBarChanged);
    win::user::SetPreTranslateHook(&PreTranslate);
  });
}

}  // namespace zelora::mfc
