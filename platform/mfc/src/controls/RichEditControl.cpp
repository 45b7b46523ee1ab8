// "RichEdit20A" over QTextEdit. Positions are the document's: characters, a paragraph break counting one.
// Line queries answer for the widget's visual lines (wrapped lines count). Character formats (face, size in
// twips, colours, bold, italic, underline, strike-out) apply to the selection, or to the caret's insertion
// point when nothing is selected, or as the default for text without its own format.
#include <QAbstractTextDocumentLayout>
#include <QPalette>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <cstring>
#include <vector>

#include "Control.h"
#include "RtfWriter.h"
#include "win/text.h"

namespace zelora::mfc {
namespace {

constexpr int kRichDefaultLimit = 32767;
constexpr LONG kStreamBlock = 4096;
// The longest run of text without a place to break a line that a paragraph wraps: wrapping a longer one costs
// the text layout time that grows with the square of the run (it looks for the run's end again at every line).
constexpr int kLongestWrappedRun = 4096;

QColor RichColorOf(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }
COLORREF RefOf(const QColor& c) { return RGB(c.red(), c.green(), c.blue()); }

class RichEditControl : public Control {
 public:
  RichEditControl(HWND hwnd, const CREATESTRUCTW& cs) : Control(hwnd, cs) {
    edit_ = new QTextEdit(ParentWidget(cs.hwndParent));
    edit_->setAcceptRichText(false);  // pasted or typed text is plain text, never markup
    edit_->setTabChangesFocus(!(static_cast<DWORD>(cs.style) & ES_WANTRETURN));
    // Only a text its user edits keeps a history for Ctrl+Z: with it, the document keeps every text taken out of it
    // as well, which for a read-only view the program fills and empties (a page's words, then the next page's) is
    // all it ever showed.
    edit_->setReadOnly(static_cast<DWORD>(cs.style) & ES_READONLY);
    edit_->setUndoRedoEnabled(!(static_cast<DWORD>(cs.style) & ES_READONLY));
    edit_->setLineWrapMode((static_cast<DWORD>(cs.style) & WS_HSCROLL) ? QTextEdit::NoWrap : QTextEdit::WidgetWidth);
    edit_->setTextInteractionFlags(edit_->textInteractionFlags() | Qt::TextSelectableByKeyboard);
    background_ = RefOf(edit_->palette().color(QPalette::Base));
    QObject::connect(edit_, &QTextEdit::textChanged, edit_, [this] {
      Raise(EVENT_OBJECT_VALUECHANGE);
      if (deferred_) textAdded_ = true;
      if (!Updating() && (mask_ & ENM_CHANGE)) Notify(EN_CHANGE);
    });
    QObject::connect(edit_, &QTextEdit::cursorPositionChanged, edit_, [this] {
      if (deferred_) caretMoved_ = true;
      SelectionMoved();
    });
    QObject::connect(edit_, &QTextEdit::selectionChanged, edit_, [this] { SelectionMoved(); });
    SetFocusCodes(EN_SETFOCUS, EN_KILLFOCUS);
    SetWidget(edit_);
  }

  LRESULT Proc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    switch (msg) {
      case WM_GETTEXT: return CopyText(Text(0, Length(), true), lParam, wParam, false);
      case WM_GETTEXTLENGTH: return static_cast<LRESULT>(win::WideToAnsi(FromQString(Text(0, Length(), true))).size());
      case EM_EXGETSEL: {
        auto* r = reinterpret_cast<CHARRANGE*>(lParam);
        if (r) *r = CHARRANGE{Cursor().selectionStart(), Cursor().selectionEnd()};
        return 0;
      }
      case EM_GETSEL: {
        const int s = Cursor().selectionStart(), e = Cursor().selectionEnd();
        if (wParam) *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(s);
        if (lParam) *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(e);
        return MAKELONG(std::min(s, 0xFFFF), std::min(e, 0xFFFF));
      }
      case EM_EXSETSEL: {
        auto* r = reinterpret_cast<const CHARRANGE*>(lParam);
        if (!r) return Cursor().selectionEnd();
        return Select(r->cpMin, r->cpMax);
      }
      case EM_SETSEL: Select(static_cast<LONG>(wParam), static_cast<LONG>(lParam)); return 0;
      case EM_REPLACESEL: {
        Updating_ u(this);
        Insert(TextOf(lParam, /*wide=*/false));
        return 0;
      }
      case EM_GETSELTEXT: {
        const QString t = Text(Cursor().selectionStart(), Cursor().selectionEnd(), true);
        return CopyText(t, lParam, static_cast<WPARAM>(t.size() * 2 + 1), false);
      }
      case EM_SETCHARFORMAT: return SetFormat(static_cast<DWORD>(wParam), reinterpret_cast<const CHARFORMAT2*>(lParam));
      case EM_GETCHARFORMAT: return GetFormat(static_cast<DWORD>(wParam), reinterpret_cast<CHARFORMAT2*>(lParam));
      case EM_SETBKGNDCOLOR: {
        const COLORREF old = background_;
        background_ = wParam ? GetSysColor(COLOR_WINDOW) : static_cast<COLORREF>(lParam);
        QPalette p = edit_->palette();
        p.setColor(QPalette::Base, RichColorOf(background_));
        edit_->setPalette(p);
        return static_cast<LRESULT>(old);
      }
      case EM_STREAMIN: return StreamIn(static_cast<UINT>(wParam), reinterpret_cast<EDITSTREAM*>(lParam));
      case EM_STREAMOUT: return StreamOut(static_cast<UINT>(wParam), reinterpret_cast<EDITSTREAM*>(lParam));
      case EM_GETLINECOUNT: return static_cast<LRESULT>(Lines().size());
      case EM_LINEFROMCHAR:
        return LineOf(static_cast<int>(wParam) == -1 ? Cursor().selectionStart() : static_cast<int>(wParam));
      case EM_EXLINEFROMCHAR: return LineOf(static_cast<int>(lParam));
      case EM_LINEINDEX: {
        const auto lines = Lines();
        const int line = static_cast<int>(wParam) == -1 ? LineOf(Cursor().position()) : static_cast<int>(wParam);
        return line >= 0 && static_cast<size_t>(line) < lines.size() ? lines[static_cast<size_t>(line)].first : -1;
      }
      case EM_LINELENGTH: {
        const auto lines = Lines();
        const int at = static_cast<int>(wParam);
        if (at == -1) {  // the unselected characters of the lines the selection touches
          const int s = Cursor().selectionStart(), e = Cursor().selectionEnd();
          const auto& first = lines[static_cast<size_t>(LineOf(s))];
          const auto& last = lines[static_cast<size_t>(LineOf(e))];
          return (s - first.first) + (last.first + last.second - e);
        }
        return lines[static_cast<size_t>(LineOf(at))].second;
      }
      case EM_GETFIRSTVISIBLELINE: {
        Layout();
        const int pos = edit_->cursorForPosition(QPoint(1, 1)).position();
        return LineOf(pos);
      }
      case EM_LINESCROLL: {
        Layout();
        QScrollBar* v = edit_->verticalScrollBar();
        const int lineHeight = edit_->fontMetrics().lineSpacing();
        v->setValue(v->value() + static_cast<int>(lParam) * lineHeight);
        QScrollBar* h = edit_->horizontalScrollBar();
        h->setValue(h->value() + static_cast<int>(wParam) * edit_->fontMetrics().averageCharWidth());
        return TRUE;
      }
      case EM_SCROLLCARET:
        Layout();
        edit_->ensureCursorVisible();
        return 0;
      case EM_CHARFROMPOS: {
        auto* p = reinterpret_cast<const POINTL*>(lParam);
        if (!p) return -1;
        Layout();
        return edit_->cursorForPosition(QPoint(p->x, p->y)).position();
      }
      case EM_POSFROMCHAR: {
        auto* p = reinterpret_cast<POINTL*>(wParam);
        if (!p) return 0;
        Layout();
        QTextCursor c(edit_->document());
        c.setPosition(std::clamp(static_cast<int>(lParam), 0, Length()));
        const QRect r = edit_->cursorRect(c);
        *p = POINTL{r.left(), r.top()};
        return 0;
      }
      case EM_SETREADONLY:
        edit_->setReadOnly(wParam != 0);
        edit_->setUndoRedoEnabled(wParam == 0);
        SetWindowLongA(Hwnd(), GWL_STYLE, static_cast<LONG>(wParam ? Style() | ES_READONLY : Style() & ~ES_READONLY));
        return TRUE;
      case EM_LIMITTEXT: limit_ = wParam ? static_cast<int>(std::min<WPARAM>(wParam, 0x7FFFFFFE)) : kRichDefaultLimit; return 0;
      case EM_EXLIMITTEXT: limit_ = lParam > 0 ? static_cast<int>(std::min<LPARAM>(lParam, 0x7FFFFFFE)) : kRichDefaultLimit; return 0;
      case EM_GETLIMITTEXT: return limit_;
      case EM_SETEVENTMASK: {
        const DWORD old = mask_;
        mask_ = static_cast<DWORD>(lParam);
        return old;
      }
      case EM_GETEVENTMASK: return mask_;
      case EM_HIDESELECTION: return 0;
      case EM_GETMODIFY: return edit_->document()->isModified();
      case EM_SETMODIFY: edit_->document()->setModified(wParam != 0); return 0;
      case WM_SETREDRAW: Hold(&redrawOff_, wParam == 0); return 0;
      case WM_COPY:
      case WM_CUT:
        if (Cursor().hasSelection()) {
          CopyToClipboard(Text(Cursor().selectionStart(), Cursor().selectionEnd(), false));
          if (msg == WM_CUT && !edit_->isReadOnly()) Insert(QString());
        }
        return 0;
      case WM_PASTE:
        if (!edit_->isReadOnly()) Insert(PasteFromClipboard());
        return 0;
      case WM_CLEAR:
        if (!edit_->isReadOnly()) Insert(QString());
        return 0;
      case WM_UNDO:
      case EM_UNDO: edit_->undo(); return TRUE;
      case WM_GETDLGCODE: {
        LRESULT code = DLGC_HASSETSEL | DLGC_WANTCHARS | DLGC_WANTARROWS;
        if (Style() & ES_WANTRETURN) code |= DLGC_WANTALLKEYS;
        return code;
      }
      default:
        return Control::Proc(msg, wParam, lParam);
    }
  }

 protected:
  void HoldDrawing(bool held) override { Hold(&locked_, held); }
  void SetText(const QString& text) override {
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QTextCursor c(edit_->document());
    // One edit: the document is laid out once its long runs are unwrapped, not before.
    c.beginEditBlock();
    c.select(QTextCursor::Document);
    c.insertText(t, DefaultFormat());
    UnwrapLongRuns(0, c.position());
    c.endEditBlock();
    edit_->moveCursor(QTextCursor::Start);
  }

 private:
  QTextCursor Cursor() const { return edit_->textCursor(); }
  int Length() const { return edit_->document()->characterCount() - 1; }
  // The text between two positions; paragraph breaks as CR LF or LF.
  QString Text(int start, int end, bool crlf) const {
    QTextCursor c(edit_->document());
    c.setPosition(std::clamp(start, 0, Length()));
    c.setPosition(std::clamp(end, 0, Length()), QTextCursor::KeepAnchor);
    QString t = c.selectedText();
    t.replace(QChar(0x2029), crlf ? QStringLiteral("\r\n") : QStringLiteral("\n"));
    t.replace(QChar(0x2028), crlf ? QStringLiteral("\r\n") : QStringLiteral("\n"));
    return t;
  }
  int Select(LONG start, LONG end) {
    const int len = Length();
    if (start == -1) {  // no selection, the caret where it is
      QTextCursor c = Cursor();
      c.clearSelection();
      edit_->setTextCursor(c);
      return c.position();
    }
    if (end == -1 || end > len) end = len;
    if (start == 0 && end == -1) end = len;
    start = std::clamp<LONG>(start, 0, len);
    end = std::clamp<LONG>(end, 0, len);
    QTextCursor c(edit_->document());
    c.setPosition(static_cast<int>(start));
    c.setPosition(static_cast<int>(end), QTextCursor::KeepAnchor);
    edit_->setTextCursor(c);
    return c.selectionEnd();
  }
  // Inserts plain text in place of the selection, with the insertion format.
  void Insert(QString text) {
    text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QTextCursor c = Cursor();
    const int room = limit_ - (Length() - (c.selectionEnd() - c.selectionStart()));
    if (text.size() > room) {
      text.truncate(std::max(room, 0));
      Notify(EN_MAXTEXT);
    }
    QTextCharFormat f = InsertionFormat(c);
    const int start = c.selectionStart();
    c.beginEditBlock();
    c.insertText(text, f);
    UnwrapLongRuns(start, c.position());
    c.endEditBlock();
    pendingAt_ = -1;
    edit_->setTextCursor(c);
    if (deferred_) caretMoved_ = true;  // the document tells of the insertion only when the layout resumes
  }
  // A paragraph with a run longer than kLongestWrappedRun without a place to break a line is not wrapped: it
  // runs on to the right, as it would without word wrap. Looks at the text inserted in [from, to) and the runs
  // it may have joined on either side.
  void UnwrapLongRuns(int from, int to) {
    QTextDocument* doc = edit_->document();
    for (QTextBlock b = doc->findBlock(from); b.isValid() && b.position() <= to; b = b.next()) {
      if (b.length() <= kLongestWrappedRun || b.blockFormat().nonBreakableLines()) continue;
      const int start = std::max(b.position(), from - kLongestWrappedRun);
      const int end = std::min(b.position() + b.length() - 1, to + kLongestWrappedRun);
      const QString text = b.text().mid(start - b.position(), end - start);
      QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text);
      int last = 0;
      bool longRun = false;
      for (int at = breaks.toNextBoundary(); at >= 0 && !longRun; at = breaks.toNextBoundary()) {
        longRun = at - last > kLongestWrappedRun;
        last = at;
      }
      if (!longRun) continue;
      QTextCursor c(b);
      QTextBlockFormat f = b.blockFormat();
      f.setNonBreakableLines(true);
      c.setBlockFormat(f);
    }
  }
  QTextCharFormat InsertionFormat(const QTextCursor& c) const {
    if (pendingAt_ == c.selectionStart() && !c.hasSelection()) return pending_;
    if (Length() == 0) return DefaultFormat();
    QTextCursor probe(edit_->document());
    probe.setPosition(c.selectionStart());
    if (c.selectionStart() == 0 && Length() > 0) probe.movePosition(QTextCursor::NextCharacter);
    return probe.charFormat();
  }
  QTextCharFormat DefaultFormat() const { return default_; }

  static QTextCharFormat FormatOf(const CHARFORMAT2& cf) {
    QTextCharFormat f;
    const DWORD m = cf.dwMask;
    if (m & CFM_FACE) f.setFontFamilies(QStringList{ToQString(win::AnsiToWide(std::string(cf.szFaceName, strnlen(cf.szFaceName, sizeof cf.szFaceName))))});
    if ((m & CFM_SIZE) && cf.yHeight > 0) f.setFontPointSize(cf.yHeight / 20.0);
    if (m & CFM_BOLD) f.setFontWeight((cf.dwEffects & CFE_BOLD) ? QFont::Bold : QFont::Normal);
    if ((m & CFM_WEIGHT) && cf.wWeight) f.setFontWeight(cf.wWeight >= 600 ? QFont::Bold : QFont::Normal);
    if (m & CFM_ITALIC) f.setFontItalic(cf.dwEffects & CFE_ITALIC);
    if (m & CFM_UNDERLINE) f.setFontUnderline(cf.dwEffects & CFE_UNDERLINE);
    if (m & CFM_STRIKEOUT) f.setFontStrikeOut(cf.dwEffects & CFE_STRIKEOUT);
    if (m & CFM_COLOR) {
      if (cf.dwEffects & CFE_AUTOCOLOR) f.setForeground(QColor(RichColorOf(GetSysColor(COLOR_WINDOWTEXT))));
      else f.setForeground(RichColorOf(cf.crTextColor));
    }
    if (m & CFM_BACKCOLOR) {
      if (cf.dwEffects & CFE_AUTOBACKCOLOR) f.clearBackground();
      else f.setBackground(RichColorOf(cf.crBackColor));
    }
    return f;
  }
  static void Describe(const QTextCharFormat& f, const QFont& base, CHARFORMAT2* cf) {
    const UINT size = cf->cbSize;
    std::memset(cf, 0, sizeof *cf);
    cf->cbSize = size;
    cf->dwMask = CFM_FACE | CFM_SIZE | CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_COLOR;
    const QStringList families = f.fontFamilies().toStringList();
    const std::string face = win::WideToAnsi(FromQString(families.isEmpty() ? base.family() : families.first()));
    std::strncpy(cf->szFaceName, face.c_str(), sizeof cf->szFaceName - 1);
    const double points = f.hasProperty(QTextFormat::FontPointSize) ? f.fontPointSize() : base.pointSizeF();
    cf->yHeight = static_cast<LONG>(points * 20 + 0.5);
    const bool bold = f.hasProperty(QTextFormat::FontWeight) ? f.fontWeight() >= QFont::Bold : base.bold();
    if (bold) cf->dwEffects |= CFE_BOLD;
    cf->wWeight = bold ? 700 : 400;
    if (f.fontItalic()) cf->dwEffects |= CFE_ITALIC;
    if (f.fontUnderline()) cf->dwEffects |= CFE_UNDERLINE;
    if (f.fontStrikeOut()) cf->dwEffects |= CFE_STRIKEOUT;
    if (f.foreground().style() == Qt::NoBrush) cf->dwEffects |= CFE_AUTOCOLOR;
    else cf->crTextColor = RefOf(f.foreground().color());
    if (f.background().style() != Qt::NoBrush) {
      cf->dwMask |= CFM_BACKCOLOR;
      cf->crBackColor = RefOf(f.background().color());
    }
  }

  LRESULT SetFormat(DWORD which, const CHARFORMAT2* cf) {
    if (!cf) return FALSE;
    const QTextCharFormat f = FormatOf(*cf);
    Updating_ u(this);
    if (which == SCF_DEFAULT) {
      default_.merge(f);
      QFont font = edit_->document()->defaultFont();
      if (f.hasProperty(QTextFormat::FontFamilies)) font.setFamilies(f.fontFamilies().toStringList());
      if (f.hasProperty(QTextFormat::FontPointSize)) font.setPointSizeF(f.fontPointSize());
      edit_->document()->setDefaultFont(font);
      // Text that never had a format of its own takes the default's too.
      QTextCursor all(edit_->document());
      all.select(QTextCursor::Document);
      if (Length() > 0 && !formatted_) all.mergeCharFormat(f);
      return TRUE;
    }
    QTextCursor c = Cursor();
    if (which & SCF_ALL) c.select(QTextCursor::Document);
    formatted_ = true;
    if (c.hasSelection()) {
      c.mergeCharFormat(f);
    } else {  // the caret's insertion point: the next text inserted there takes it
      pending_ = InsertionFormat(c);
      pending_.merge(f);
      pendingAt_ = c.position();
    }
    return TRUE;
  }
  LRESULT GetFormat(DWORD which, CHARFORMAT2* cf) {
    if (!cf) return 0;
    const QFont base = edit_->document()->defaultFont();
    if (which == SCF_DEFAULT) {
      Describe(default_, base, cf);
    } else {
      QTextCursor c = Cursor();
      Describe(InsertionFormat(c), base, cf);
    }
    return static_cast<LRESULT>(cf->dwMask);
  }

  LRESULT StreamIn(UINT format, EDITSTREAM* es) {
    if (!es || !es->pfnCallback) return 0;
    es->dwError = 0;
    if (format & SF_RTF) {  // only the system's own plain-text streams come in
      es->dwError = static_cast<DWORD>(-1);
      return 0;
    }
    std::string bytes;
    std::vector<BYTE> block(static_cast<size_t>(kStreamBlock));
    for (;;) {
      LONG got = 0;
      const DWORD r = es->pfnCallback(es->dwCookie, block.data(), kStreamBlock, &got);
      if (r) {
        es->dwError = r;
        break;
      }
      if (got <= 0) break;
      bytes.append(reinterpret_cast<const char*>(block.data()), static_cast<size_t>(std::min(got, kStreamBlock)));
    }
    QString text;
    if (format & SF_UNICODE)
      text = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.data()), static_cast<qsizetype>(bytes.size() / 2));
    else
      text = ToQString(win::AnsiToWide(bytes));
    Updating_ u(this);
    if (!(format & SFF_SELECTION)) {
      QTextCursor c(edit_->document());
      c.select(QTextCursor::Document);
      edit_->setTextCursor(c);
    }
    const int before = Length();
    Insert(text);
    return Length() - before + (Cursor().selectionEnd() - Cursor().selectionStart());
  }

  LRESULT StreamOut(UINT format, EDITSTREAM* es) {
    if (!es || !es->pfnCallback) return 0;
    es->dwError = 0;
    int start = 0, end = Length();
    if (format & SFF_SELECTION) start = Cursor().selectionStart(), end = Cursor().selectionEnd();
    std::string bytes;
    if (format & SF_RTF) {
      bytes = WriteRtf(*edit_->document(), start, end);
    } else if (format & SF_UNICODE) {
      const QString t = Text(start, end, true);
      bytes.assign(reinterpret_cast<const char*>(t.utf16()), static_cast<size_t>(t.size()) * 2);
    } else {
      bytes = win::WideToAnsi(FromQString(Text(start, end, true)));
    }
    LONG written = 0;
    for (size_t at = 0; at < bytes.size();) {
      std::string chunk = bytes.substr(at, static_cast<size_t>(kStreamBlock));
      LONG done = 0;
      const DWORD r = es->pfnCallback(es->dwCookie, reinterpret_cast<LPBYTE>(chunk.data()), static_cast<LONG>(chunk.size()), &done);
      if (r) {
        es->dwError = r;
        break;
      }
      if (done <= 0) {
        es->dwError = static_cast<DWORD>(-1);  // a writer that takes nothing would never end
        break;
      }
      done = std::min<LONG>(done, static_cast<LONG>(chunk.size()));
      at += static_cast<size_t>(done);
      written += done;
    }
    return written;
  }

  // While drawing is held (WM_SETREDRAW off or the window locked) the document keeps no layout: text streamed
  // in is laid out once, when drawing returns or a query needs positions on screen, not at every insertion.
  void Hold(bool* flag, bool on) {
    const bool was = redrawOff_ || locked_;
    *flag = on;
    const bool now = redrawOff_ || locked_;
    if (now == was) return;
    edit_->setUpdatesEnabled(!now);
    if (now) {
      DeferLayout();
    } else {
      ResumeLayout();
      edit_->viewport()->update();
    }
  }
  // The changes made meanwhile reach the layout as one, when the edit block ends: what they added is laid out
  // once, and nothing else is laid out again.
  void DeferLayout() {
    if (deferred_) return;
    deferred_ = true;
    caretMoved_ = textAdded_ = false;
    held_ = QTextCursor(edit_->document());
    held_.beginEditBlock();
  }
  void ResumeLayout() const {
    if (!deferred_) return;
    {
      // The document tells of the changes now: they were the messages' (the text added counts as added while
      // held).
      Updating_ u(const_cast<RichEditControl*>(this));
      held_.endEditBlock();
    }
    held_ = QTextCursor();
    deferred_ = false;
    if (caretMoved_) {  // the caret moved unseen: the view follows it as it would have
      if (textAdded_) edit_->verticalScrollBar()->setValue(edit_->verticalScrollBar()->maximum());  // as the insertion had
      edit_->ensureCursorVisible();
    }
    caretMoved_ = textAdded_ = false;
  }
  void Layout() const {
    ResumeLayout();
    QTextDocument* doc = edit_->document();
    doc->documentLayout()->blockBoundingRect(doc->lastBlock());
  }
  // The visual lines: (first position, length without the paragraph break).
  std::vector<std::pair<int, int>> Lines() const {
    Layout();
    std::vector<std::pair<int, int>> lines;
    for (QTextBlock b = edit_->document()->begin(); b.isValid(); b = b.next()) {
      QTextLayout* l = b.layout();
      const int count = l ? l->lineCount() : 0;
      if (count == 0) {
        lines.push_back({b.position(), b.length() - 1});
        continue;
      }
      for (int i = 0; i < count; ++i) {
        const QTextLine line = l->lineAt(i);
        int len = line.textLength();
        if (i == count - 1) len = b.length() - 1 - line.textStart();
        lines.push_back({b.position() + line.textStart(), len});
      }
    }
    if (lines.empty()) lines.push_back({0, 0});
    return lines;
  }
  // The visual line that holds a position: the lines of the paragraphs before its own are counted, and those after
  // it never looked at, so that asking for a line near the top (the first one shown, as a view filled from the top
  // asks after every addition) costs nothing of the text below it, however long that text is.
  int LineOf(int pos) const {
    Layout();
    pos = std::clamp(pos, 0, Length());
    QTextDocument* doc = edit_->document();
    QTextBlock at = doc->findBlock(pos);
    if (!at.isValid()) at = doc->lastBlock();
    int line = 0;
    for (QTextBlock b = doc->begin(); b.isValid() && b != at; b = b.next())
      line += std::max(b.layout() ? b.layout()->lineCount() : 0, 1);
    const QTextLayout* l = at.layout();
    const int count = l ? l->lineCount() : 0;
    for (int i = 1; i < count && at.position() + l->lineAt(i).textStart() <= pos; ++i) ++line;
    return line;
  }
  void SelectionMoved() {
    if (Updating() || !(mask_ & ENM_SELCHANGE)) return;
    SELCHANGE sc{};
    sc.chrg = CHARRANGE{Cursor().selectionStart(), Cursor().selectionEnd()};
    sc.seltyp = Cursor().hasSelection() ? 1 : 0;
    NotifyParent(reinterpret_cast<NMHDR*>(&sc), EN_SELCHANGE);
  }

  QTextEdit* edit_;
  QTextCharFormat default_;
  QTextCharFormat pending_;
  int pendingAt_ = -1;
  bool formatted_ = false;
  bool redrawOff_ = false;
  bool locked_ = false;
  mutable bool deferred_ = false;
  mutable bool caretMoved_ = false;
  mutable bool textAdded_ = false;
  mutable QTextCursor held_;  // holds the edit block open while the layout is deferred
  int limit_ = kRichDefaultLimit;
  DWORD mask_ = 0;
  COLORREF background_ = 0xFFFFFF;
};

}  // namespace

Control* MakeRichEdit(HWND hwnd, const CREATESTRUCTW& cs) { return new RichEditControl(hwnd, cs); }

}  // namespace zelora::mfc
