// "tooltips_class32": tools (a window and an id, over a rectangle of the window or the whole window) with
// their texts, given or loaded from a module's strings. The tip shows when Qt asks the tool window's widget
// for one (the pointer rests on it) and the point lies in a tool.
#include <QHelpEvent>
#include <QPointer>
#include <QToolTip>
#include <QWidget>
#include <vector>

#include "Control.h"
#include "mfc/Bars.h"
#include "res/resources.h"
#include "win/text.h"

namespace zelora::mfc {
namespace {

struct Tool {
  TOOLINFOA info{};
  QString text;
};

class ToolTipControl;

class TipFilter : public QObject {
 public:
  TipFilter(ToolTipControl* control, QObject* parent) : QObject(parent), control_(control) {}
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  ToolTipControl* control_;
};

class ToolTipControl : public Control {
 public:
  ToolTipControl(HWND hwnd, const CREATESTRUCTW& cs) : Control(hwnd, cs) {
    holder_ = new QWidget(nullptr);  // a tip has no place of its own; Qt shows the text
    filter_ = new TipFilter(this, holder_);
    SetWidget(holder_);
    holder_->hide();
  }
  ~ToolTipControl() override {
    for (auto& w : watched_)
      if (w) w->removeEventFilter(filter_);
  }

  int Find(HWND hwnd, UINT_PTR id) const {
    for (size_t i = 0; i < tools_.size(); ++i)
      if (tools_[i].info.hwnd == hwnd && tools_[i].info.uId == id) return static_cast<int>(i);
    return -1;
  }
  // The tool of `hwnd` under a client point, or -1.
  int HitTest(HWND hwnd, POINT pt) const {
    for (size_t i = 0; i < tools_.size(); ++i) {
      const TOOLINFOA& t = tools_[i].info;
      if (t.hwnd != hwnd && !((t.uFlags & TTF_IDISHWND) && reinterpret_cast<HWND>(t.uId) == hwnd)) continue;
      if (t.uFlags & TTF_IDISHWND) return static_cast<int>(i);
      if (pt.x >= t.rect.left && pt.x < t.rect.right && pt.y >= t.rect.top && pt.y < t.rect.bottom)
        return static_cast<int>(i);
    }
    return -1;
  }
  bool Show(QWidget* w, QHelpEvent* e) {
    if (!active_) return false;
    HWND hwnd = nullptr;
    for (const Tool& t : tools_) {
      HWND h = (t.info.uFlags & TTF_IDISHWND) ? reinterpret_cast<HWND>(t.info.uId) : t.info.hwnd;
      if (WindowWidget(h) == w) hwnd = h;
    }
    const int i = hwnd ? HitTest(hwnd, POINT{e->pos().x(), e->pos().y()}) : -1;
    if (i < 0 || tools_[static_cast<size_t>(i)].text.isEmpty()) {
      QToolTip::hideText();
      return false;
    }
    QToolTip::showText(e->globalPos(), tools_[static_cast<size_t>(i)].text, w);
    return true;
  }

  static QString TextOfTool(const TOOLINFOA& t) {
    if (!t.lpszText) return {};
    if (IS_INTRESOURCE(t.lpszText)) {
      char buf[1024] = {};
      LoadStringA(t.hinst, static_cast<UINT>(reinterpret_cast<UINT_PTR>(t.lpszText)), buf, sizeof buf);
      QString s = ToQString(win::AnsiToWide(buf));
      // A command's prompt string holds the tip after its line break.
      if (const qsizetype nl = s.indexOf(QLatin1Char('\n')); nl >= 0) s = s.mid(nl + 1);
      return s;
    }
    return ToQString(win::AnsiToWide(t.lpszText));
  }

  void Watch(HWND hwnd) {
    QWidget* w = WindowWidget(hwnd);
    if (!w) return;
    for (auto& q : watched_)
      if (q == w) return;
    w->installEventFilter(filter_);
    watched_.emplace_back(w);
  }

  LRESULT Proc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    auto* ti = reinterpret_cast<TOOLINFOA*>(lParam);
    switch (msg) {
      case TTM_ADDTOOLA: {
        if (!ti) return FALSE;
        Tool t;
        t.info = *ti;
        t.text = TextOfTool(*ti);
        t.info.lpszText = nullptr;
        if (const int i = Find(ti->hwnd, ti->uId); i >= 0) tools_[static_cast<size_t>(i)] = t;
        else tools_.push_back(t);
        Watch((ti->uFlags & TTF_IDISHWND) ? reinterpret_cast<HWND>(ti->uId) : ti->hwnd);
        return TRUE;
      }
      case TTM_DELTOOLA:
        if (ti)
          if (const int i = Find(ti->hwnd, ti->uId); i >= 0) tools_.erase(tools_.begin() + i);
        return 0;
      case TTM_NEWTOOLRECTA:
        if (ti)
          if (const int i = Find(ti->hwnd, ti->uId); i >= 0) tools_[static_cast<size_t>(i)].info.rect = ti->rect;
        return 0;
      case TTM_GETTOOLCOUNT: return static_cast<LRESULT>(tools_.size());
      case TTM_ACTIVATE:
        active_ = wParam != 0;
        return 0;
      case TTM_GETTEXTA: {
        if (!ti || !ti->lpszText) return 0;
        const int i = Find(ti->hwnd, ti->uId);
        ti->lpszText[0] = 0;
        if (i >= 0) CopyText(tools_[static_cast<size_t>(i)].text, reinterpret_cast<LPARAM>(ti->lpszText), wParam ? wParam : 80, false);
        return 0;
      }
      case TTM_HITTESTA: {
        auto* h = reinterpret_cast<TTHITTESTINFOA*>(lParam);
        if (!h) return FALSE;
        const int i = HitTest(h->hwnd, h->pt);
        if (i < 0) return FALSE;
        char* out = h->ti.lpszText;
        h->ti = tools_[static_cast<size_t>(i)].info;
        h->ti.lpszText = out;
        if (out) CopyText(tools_[static_cast<size_t>(i)].text, reinterpret_cast<LPARAM>(out), 80, false);
        return TRUE;
      }
      default:
        return Control::Proc(msg, wParam, lParam);
    }
  }

 private:
  std::vector<Tool> tools_;
  std::vector<QPointer<QWidget>> watched_;
  QWidget* holder_;
  TipFilter* filter_;
  bool active_ = true;
};

bool TipFilter::eventFilter(QObject* o, QEvent* e) {
  if (e->type() != QEvent::ToolTip) return false;
  return control_->Show(static_cast<QWidget*>(o), static_cast<QHelpEvent*>(e));
}

}  // namespace

Control* MakeToolTip(HWND hwnd, const CREATESTRUCTW& cs) { return new ToolTipControl(hwnd, cs); }

}  // namespace zelora::mfc
