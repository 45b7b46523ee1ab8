// "Edit": a single-line edit over QLineEdit, a multi-line one over QPlainTextEdit. Positions count characters;
// in a multi-line edit a line break counts one, and WM_GETTEXT gives it as CR LF.
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <QTextBlock>

#include "Control.h"
#include "win/text.h"

namespace zelora::mfc {
namespace {

constexpr int kDefaultLimit = 0x7FFFFFFE;

class EditControl : public Control {
 public:
  EditControl(HWND hwnd, const CREATESTRUCTW& cs) : Control(hwnd, cs) {
    QWidget* parent = ParentWidget(cs.hwndParent);
    const DWORD style = static_cast<DWORD>(cs.style);
    SetFocusCodes(EN_SETFOCUS, EN_KILLFOCUS);
    if (style & ES_MULTILINE) {
      multi_ = new QPlainTextEdit(parent);
      multi_->setTabChangesFocus(true);
      multi_->setLineWrapMode((style & (WS_HSCROLL | ES_AUTOHSCROLL)) ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
      multi_->setReadOnly(style & ES_READONLY);
      QObject::connect(multi_, &QPlainTextEdit::textChanged, multi_, [this] { Changed(); });
    SetWidget(multi_);
    } else {
      line_ = new QLineEdit(parent);
      line_->setFrame(true);
      line_->setReadOnly(style & ES_READONLY);
      if (style & ES_PASSWORD) SetPasswordChar('*');
      if (style & ES_NUMBER) line_->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), line_));
      QObject::connect(line_, &QLineEdit::textChanged, line_, [this] { Changed(); });
      SetWidget(line_);
    }
  }

  LRESULT Proc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    switch (msg) {
      case WM_GETTEXT: return CopyText(Text(true), lParam, wParam, false);
      case WM_GETTEXTLENGTH: return static_cast<LRESULT>(win::WideToAnsi(FromQString(Text(true))).size());
      case EM_GETSEL: {
        auto [start, end] = Selection();
        if (wParam) *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(start);
        if (lParam) *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(end);
        return MAKELONG(std::min(start, 0xFFFF), std::min(end, 0xFFFF));
      }
      case EM_SETSEL: SetSelection(static_cast<int>(wParam), static_cast<int>(lParam)); return 0;
      case EM_REPLACESEL: ReplaceSelection(TextOf(lParam, /*wide=*/false)); return 0;
      case EM_LIMITTEXT:
        limit_ = wParam == 0 ? kDefaultLimit : static_cast<int>(std::min<WPARAM>(wParam, kDefaultLimit));
        if (line_) line_->setMaxLength(std::min(limit_, 32767 * 1024));
        return 0;
      case EM_GETLIMITTEXT: return limit_;
      case EM_SETPASSWORDCHAR: SetPasswordChar(static_cast<char16_t>(wParam)); return 0;
      case EM_GETPASSWORDCHAR: return password_;
      case EM_SETREADONLY:
        if (line_) line_->setReadOnly(wParam != 0);
        if (multi_) multi_->setReadOnly(wParam != 0);
        SetWindowLongA(Hwnd(), GWL_STYLE, static_cast<LONG>(wParam ? Style() | ES_READONLY : Style() & ~ES_READONLY));
        return TRUE;
      case EM_GETMODIFY: return modified_;
      case EM_SETMODIFY: modified_ = wParam != 0; return 0;
      case EM_SCROLLCARET:
        if (multi_) multi_->ensureCursorVisible();
        return TRUE;
      case EM_GETLINECOUNT: return multi_ ? multi_->document()->blockCount() : 1;
      case EM_LINEFROMCHAR: {
        if (!multi_) return 0;
        const int pos = static_cast<int>(wParam) == -1 ? Selection().first : static_cast<int>(wParam);
        return multi_->document()->findBlock(pos).blockNumber();
      }
      case EM_LINEINDEX: {
        if (!multi_) return wParam == 0 || static_cast<int>(wParam) == -1 ? 0 : -1;
        const int line = static_cast<int>(wParam) == -1 ? multi_->textCursor().blockNumber() : static_cast<int>(wParam);
        QTextBlock b = multi_->document()->findBlockByNumber(line);
        return b.isValid() ? b.position() : -1;
      }
      case EM_LINELENGTH: {
        if (!multi_) return line_->text().size();
        QTextBlock b = multi_->document()->findBlock(static_cast<int>(wParam));
        return b.isValid() ? b.length() - 1 : 0;
      }
      case WM_CUT:
      case WM_COPY: {
        auto [start, end] = Selection();
        if (start == end) return 0;
        CopyToClipboard(Text(false).mid(start, end - start));
        if (msg == WM_CUT && !ReadOnly()) ReplaceSelection(QString());
        return 0;
      }
      case WM_PASTE:
        if (!ReadOnly()) ReplaceSelection(PasteFromClipboard());
        return 0;
      case WM_CLEAR:
        if (!ReadOnly()) ReplaceSelection(QString());
        return 0;
      case WM_UNDO:
      case EM_UNDO:
        if (line_) line_->undo();
        if (multi_) multi_->undo();
        return TRUE;
      case WM_GETDLGCODE: {
        LRESULT code = DLGC_HASSETSEL | DLGC_WANTCHARS | DLGC_WANTARROWS;
        if ((Style() & (ES_MULTILINE | ES_WANTRETURN)) == (ES_MULTILINE | ES_WANTRETURN)) code |= DLGC_WANTALLKEYS;
        return code;
      }
      case WM_KEYDOWN:
        fullBeforeKey_ = AtLimit();  // the key's character goes in now; its WM_CHAR follows
        return Control::Proc(msg, wParam, lParam);
      case WM_CHAR:
        if (wParam >= 0x20 && fullBeforeKey_) Notify(EN_MAXTEXT);
        fullBeforeKey_ = false;
        return 0;
      default:
        return Control::Proc(msg, wParam, lParam);
    }
  }

 protected:
  void SetText(const QString& text) override {
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    if (t.size() > limit_) t.truncate(limit_);
    if (line_) line_->setText(t);
    if (multi_) multi_->setPlainText(t);
  }

 private:
  QString Text(bool crlf) const {
    if (line_) return line_->text();
    QString t = multi_->toPlainText();
    if (crlf) t.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return t;
  }
  bool ReadOnly() const { return line_ ? line_->isReadOnly() : multi_->isReadOnly(); }
  int Length() const { return line_ ? static_cast<int>(line_->text().size()) : multi_->document()->characterCount() - 1; }
  bool AtLimit() const {
    auto [start, end] = Selection();
    return start == end && Length() >= limit_;
  }
  std::pair<int, int> Selection() const {
    if (line_) {
      if (!line_->hasSelectedText()) return {line_->cursorPosition(), line_->cursorPosition()};
      const int s = line_->selectionStart();
      return {s, s + static_cast<int>(line_->selectedText().size())};
    }
    QTextCursor c = multi_->textCursor();
    return {c.selectionStart(), c.selectionEnd()};
  }
  void SetSelection(int start, int end) {
    const int len = Length();
    if (start == -1) {  // no selection: the caret stays
      auto [s, e] = Selection();
      (void)s;
      start = end = e;
    }
    if (end < 0 || end > len) end = len;
    start = std::clamp(start, 0, len);
    if (line_) {
      line_->setSelection(start, end - start);
    } else {
      QTextCursor c = multi_->textCursor();
      c.setPosition(start);
      c.setPosition(end, QTextCursor::KeepAnchor);
      multi_->setTextCursor(c);
    }
  }
  void ReplaceSelection(QString text) {
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    if (line_) text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    auto [start, end] = Selection();
    const int room = limit_ - (Length() - (end - start));
    if (text.size() > room) {
      text.truncate(std::max(room, 0));
      Notify(EN_MAXTEXT);
    }
    if (line_) line_->insert(text);
    else multi_->textCursor().insertText(text);
  }
  void SetPasswordChar(char16_t c) {
    password_ = c;
    if (!line_) return;
    line_->setEchoMode(c ? QLineEdit::Password : QLineEdit::Normal);
    SetWindowLongA(Hwnd(), GWL_STYLE, static_cast<LONG>(c ? Style() | ES_PASSWORD : Style() & ~ES_PASSWORD));
  }
  void Changed() {
    if (multi_ && Length() > limit_) {  // typed past the limit: cut back
      QTextCursor c(multi_->document());
      c.setPosition(limit_);
      c.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
      c.removeSelectedText();
      Notify(EN_MAXTEXT);
      return;
    }
    if (!Updating()) modified_ = true;
    MirrorText(Text(true));
    Raise(EVENT_OBJECT_VALUECHANGE);
    Notify(EN_UPDATE);
    Notify(EN_CHANGE);
  }

  QLineEdit* line_ = nullptr;
  QPlainTextEdit* multi_ = nullptr;
  int limit_ = kDefaultLimit;
  char16_t password_ = 0;
  bool modified_ = false;
  bool fullBeforeKey_ = false;
};

}  // namespace

Control* MakeEdit(HWND hwnd, const CREATESTRUCTW& cs) { return new EditControl(hwnd, cs); }

}  // namespace zelora::mfc
