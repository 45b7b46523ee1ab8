// The controls of the library: one object per control window, made by its class's window procedure when the
// window is created and deleted with it. The object owns the control's Qt widget (the widget is the model)
// and answers the class's messages, so a CEdit call, SendMessage from this or another process and the
// accessibility layer all see the same control.
//
// - The widget is a child of the parent window's widget. A dialog's layout places it; the layer's rectangle
//   follows the widget. When the program moves or sizes the control itself, the control leaves the layout.
// - Keys the widget receives go through the layer's input (hooks, pre-translation, the window's message map
//   when a CWnd has subclassed it) and come back to the widget as WM_KEYDOWN's default handling, each
//   message with the event it was made from (PendingKeys), whichever widget the desktop gave it to.
// - The layer's window text follows the widget's text, so other processes read the current text.
// - Notifications reach the parent as WM_COMMAND or WM_NOTIFY; value, selection and state changes raise
//   their WinEvents.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

#include "PendingKeys.h"
#include "mfc/Wnd.h"
#include "win/controls.h"

class QKeyEvent;
class QLabel;
class QFont;
class QPixmap;

namespace zelora::mfc {

class Control {
 public:
  Control(HWND hwnd, const CREATESTRUCTW& cs);
  virtual ~Control();
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  // The control of a window of this process, or null.
  static Control* Of(HWND hwnd);
  // Registers the control classes of the library (once; done by the first CWnd).
  static void RegisterClasses();

  HWND Hwnd() const { return hwnd_; }
  QWidget* Widget() const { return widget_; }
  // The widget that receives the control's key events.
  QWidget* KeysWidget() const { return keys_ ? keys_.data() : widget_.data(); }
  DWORD Style() const { return static_cast<DWORD>(GetWindowLongW(hwnd_, GWL_STYLE)); }
  UINT Id() const { return static_cast<UINT>(GetDlgCtrlID(hwnd_)); }
  // The window procedure's work for this control; the base answers the messages every control shares.
  virtual LRESULT Proc(UINT msg, WPARAM wParam, LPARAM lParam);
  // The widget's text changed by the user or a message: the layer's text follows.
  void MirrorText(const QString& text);
  // The parent's widget, where a control's widget lives.
  static QWidget* ParentWidget(HWND parent);
  // Places the layer's rectangle where the widget is (the layout moved it).
  void FollowWidget();
  // LockWindowUpdate on the control's window: drawing held while locked.
  virtual void HoldDrawing(bool held) {
    if (widget_) widget_->setUpdatesEnabled(!held);
  }
  // Key events that reach `proxy` are this control's too: a widget another one has taken in keeps its key
  // events coming to the container when it has the focus through it (an edit inside a combo box).
  void TakeKeysFrom(QWidget* proxy);
  // The window's text at creation.
  void Init(const QString& text) {
    Updating_ u(this);
    SetText(text);
  }

 protected:
  // Takes the widget (made by the derived class), places and shows it as the window says; `keys` is the
  // widget that receives key events (the widget itself when null).
  void SetWidget(QWidget* widget, QWidget* keys = nullptr);
  // WM_COMMAND to the parent with this control's id and `code`.
  void Notify(UINT code);
  // WM_NOTIFY to the parent; `hdr` is filled with this control.
  LRESULT NotifyParent(NMHDR* hdr, UINT code);
  void Raise(DWORD event, LONG child = CHILDID_SELF);
  // Text of a message parameter, in the caller's character set.
  static QString TextOf(LPARAM text, bool wide);
  // Copies `text` out for a message (WM_GETTEXT-like): at most size - 1 characters and a NUL; answers the
  // characters copied.
  static LRESULT CopyText(const QString& text, LPARAM buffer, WPARAM size, bool wide);
  // The codes the parent gets when the control gains and loses the focus (only with style bit `needStyle`,
  // when given).
  void SetFocusCodes(UINT set, UINT kill, DWORD needStyle = 0) {
    focusSet_ = set, focusKill_ = kill, focusStyle_ = needStyle;
  }
  // Sets the widget's text from WM_SETTEXT; the base does nothing.
  virtual void SetText(const QString&) {}
  // Whether messages are in the wide form (the window's procedure was called through the W functions).
  bool Wide() const { return IsWindowUnicode(hwnd_) != FALSE; }
  bool Updating() const { return updating_ > 0; }
  // Marks changes made by messages (not the user): notifications that only the user's changes give are held.
  struct Updating_ {
    explicit Updating_(Control* c) : c_(c) { ++c_->updating_; }
    ~Updating_() { --c_->updating_; }
    Control* c_;
  };

 private:
  friend class KeyBridge;
  void PlaceWidget();
  void LeaveLayout();
  HWND hwnd_;
  QPointer<QWidget> widget_;
  QPointer<QWidget> keys_;
  QPointer<QWidget> proxyKeys_;
  bool passing_ = false;   // a key going back to the widget
  bool following_ = false; // the layer's rectangle being set from the widget
  int updating_ = 0;
  HFONT font_ = nullptr;
  UINT focusSet_ = 0, focusKill_ = 0;
  DWORD focusStyle_ = 0;
};

// A control class of the library, its name and how to make its control.
struct ControlClass {
  const char* name;
  Control* (*make)(HWND hwnd, const CREATESTRUCTW& cs);
};

Control* MakeEdit(HWND, const CREATESTRUCTW&);
Control* MakeButton(HWND, const CREATESTRUCTW&);
Control* MakeStatic(HWND, const CREATESTRUCTW&);
Control* MakeListBox(HWND, const CREATESTRUCTW&);
Control* MakeComboBox(HWND, const CREATESTRUCTW&);
Control* MakeListView(HWND, const CREATESTRUCTW&);
Control* MakeRichEdit(HWND, const CREATESTRUCTW&);
Control* MakeAnimation(HWND, const CREATESTRUCTW&);
Control* MakeStatusBar(HWND, const CREATESTRUCTW&);
Control* MakeToolBar(HWND, const CREATESTRUCTW&);
Control* MakeReBar(HWND, const CREATESTRUCTW&);
Control* MakeComboBoxEx(HWND, const CREATESTRUCTW&);
Control* MakeToolTip(HWND, const CREATESTRUCTW&);
Control* MakeTrackBar(HWND, const CREATESTRUCTW&);
Control* MakeTreeView(HWND, const CREATESTRUCTW&);
Control* MakeTabControl(HWND, const CREATESTRUCTW&);
Control* MakeUpDown(HWND, const CREATESTRUCTW&);
Control* MakeComboList(HWND, const CREATESTRUCTW&);

// The item of a list that starts with `what` (case-insensitively; `exact`: that equals it), searching from
// the item after `start` (-1: from the first) round to `start`; -1 when none.
int FindListItem(int count, const std::function<QString(int)>& text, int start, const QString& what, bool exact);
// Adds the names of the files matching `pattern` with attributes `attrs` (DDL_...) through the layer's file
// functions, folders as "[name]"; answers the last index `add` gave, LB_ERR when nothing matched or
// LB_ERRSPACE when the listing failed.
int ListDirectory(const QString& pattern, UINT attrs, const std::function<int(const QString&)>& add);

// The layer's clipboard as text.
void CopyToClipboard(const QString& text);
QString PasteFromClipboard();

// The Qt widget of a window of this process: a control's, else a library window's; null when none.
QWidget* WindowWidget(HWND hwnd);
// The toolkit took the focus to `taker` because its window became active (it gives the focus back to the widget
// it had there last): when the layer's focus is in that window and elsewhere, the layer's focus stays and the
// toolkit's goes back to it; true then. False when the layer is to follow the toolkit.
bool KeepLayerFocus(HWND taker, Qt::FocusReason reason);

// The image `index` of an image list, or null.
const QPixmap* ImageListImage(HIMAGELIST list, int index);

// Offers a retrieved message to the library's windows from the message's own up through its parents
// (controls that no object took over are passed by).
bool WalkPreTranslate(MSG* msg);
// The platform's message box: a "#32770" dialog with the text in a static, the type's buttons and icon.
int RunMessageBox(HWND owner, std::u16string_view text, std::u16string_view caption, UINT type);
// A question with an edit field for its answer, which holds *answer to start with, and OK and Cancel: true on
// OK, with the text entered in *answer. Like a message box, it answers OK at once when nobody could answer it.
bool RunPromptBox(HWND owner, std::u16string_view question, std::u16string_view caption, std::u16string* answer);
// Without a display (offscreen, or no GUI) and with no scripted answer waiting, nobody could answer a box.
bool NobodyToAnswer();

// Qt text of layer text, and back.
QString ToQString(std::u16string_view text);
std::u16string FromQString(const QString& text);
// Plain text, whatever it looks like (no rich-text detection).
void SetPlainLabel(QLabel* label, const QString& text);

}  // namespace zelora::mfc
