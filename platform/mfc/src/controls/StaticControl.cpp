// "Static": a plain-text label.
#include <QLabel>

#include "Control.h"

namespace zelora::mfc {
namespace {

class StaticControl : public Control {
 public:
  StaticControl(HWND hwnd, const CREATESTRUCTW& cs) : Control(hwnd, cs) {
    label_ = new QLabel(ParentWidget(cs.hwndParent));
    label_->setTextFormat(Qt::PlainText);
    label_->setWordWrap(true);
    const DWORD style = static_cast<DWORD>(cs.style) & 0x1F;
    label_->setAlignment((style == SS_CENTER ? Qt::AlignHCenter : style == SS_RIGHT ? Qt::AlignRight : Qt::AlignLeft) |
                         Qt::AlignTop);
    SetWidget(label_);
  }

  LRESULT Proc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == WM_GETDLGCODE) return DLGC_STATIC;
    return Control::Proc(msg, wParam, lParam);
  }

 protected:
  void SetText(const QString& text) override {
    QString t = text;
    // The access-key mark is not shown: "&&" is one '&', a single '&' goes (unless SS_NOPREFIX).
    if (!(Style() & SS_NOPREFIX)) {
      QString out;
      for (qsizetype i = 0; i < t.size(); ++i) {
        if (t[i] == QLatin1Char('&') && i + 1 < t.size()) ++i;
        else if (t[i] == QLatin1Char('&')) continue;
        out += t[i];
      }
      t = out;
    }
    label_->setText(t);
  }

 private:
  QLabel* label_;
};

}  // namespace

Control* MakeStatic(HWND hwnd, const CREATESTRUCTW& cs) { return new StaticControl(hwnd, cs); }

}  // namespace zelora::mfc
