// "SysAnimate32": plays an animation (a GIF: resource type "AVI" of a module, or a file) with QMovie; played
// repeatedly or a number of times, stopped on the frame shown, and on its first frame when closed or sought.
#include <QBuffer>
#include <QByteArray>
#include <QLabel>
#include <QMovie>

#include "Control.h"
#include "mfc/Bars.h"
#include "res/resources.h"
#include "win/files.h"
#include "win/text.h"

namespace zelora::mfc {
namespace {

class AnimateControl : public Control {
 public:
  AnimateControl(HWND hwnd, const CREATESTRUCTW& cs) : Control(hwnd, cs) {
    label_ = new QLabel(ParentWidget(cs.hwndParent));
    label_->setAlignment((cs.style & ACS_CENTER) ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignTop);
    SetWidget(label_);
  }
  ~AnimateControl() override { Close(); }

  int Frame() const { return movie_ ? movie_->currentFrameNumber() : -1; }

  LRESULT Proc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    switch (msg) {
      case ACM_OPENA: {
        Close();
        if (!lParam) return TRUE;
        QByteArray data;
        if (!Read(reinterpret_cast<HINSTANCE>(wParam), lParam, &data)) return FALSE;
        data_ = data;
        buffer_ = new QBuffer(&data_);
        buffer_->open(QIODevice::ReadOnly);
        movie_ = new QMovie(buffer_, QByteArray(), label_);
        if (!movie_->isValid()) {
          Close();
          return FALSE;
        }
        movie_->setCacheMode(QMovie::CacheAll);
        QObject::connect(movie_, &QMovie::frameChanged, label_, [this](int frame) { FrameShown(frame); });
        label_->setMovie(movie_);
        movie_->jumpToFrame(0);
        if (Style() & ACS_AUTOPLAY) Play(0, 0xFFFF, -1);
        return TRUE;
      }
      case ACM_PLAY: return movie_ ? Play(LOWORD(lParam), HIWORD(lParam), static_cast<int>(wParam)) : FALSE;
      case ACM_STOP:
        if (!movie_) return FALSE;
        movie_->setPaused(true);
        playing_ = false;
        return TRUE;
      case ACM_ISPLAYING: return playing_;
      default:
        return Control::Proc(msg, wParam, lParam);
    }
  }

 private:
  // The data of a resource of `module` (null: the module that made the window) or of a file path.
  bool Read(HINSTANCE module, LPARAM what, QByteArray* out) const {
    if (IS_INTRESOURCE(reinterpret_cast<const char*>(what))) {
      if (!module) module = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(Hwnd(), GWLP_HINSTANCE));
      HRSRC r = FindResourceA(module, reinterpret_cast<const char*>(what), "AVI");
      const char* data = r ? static_cast<const char*>(LockResource(LoadResource(module, r))) : nullptr;
      if (!data) return false;
      *out = QByteArray(data, static_cast<qsizetype>(SizeofResource(module, r)));
      return true;
    }
    HANDLE f = CreateFileA(reinterpret_cast<const char*>(what), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return false;
    char chunk[65536];
    DWORD got = 0;
    constexpr qsizetype kMax = 64 * 1024 * 1024;
    while (ReadFile(f, chunk, sizeof chunk, &got, nullptr) && got > 0 && out->size() < kMax) out->append(chunk, got);
    CloseHandle(f);
    return !out->isEmpty();
  }

  BOOL Play(int from, int to, int repeat) {
    const int last = std::max(movie_->frameCount() - 1, 0);
    from_ = std::min(from, last);
    to_ = to == 0xFFFF || to > last ? last : std::max(to, from_);
    left_ = repeat;
    movie_->setPaused(true);
    movie_->jumpToFrame(from_);
    if (from_ == to_) {  // a seek
      playing_ = false;
      return TRUE;
    }
    playing_ = true;
    if (movie_->state() == QMovie::NotRunning) movie_->start();
    movie_->jumpToFrame(from_);
    movie_->setPaused(false);
    return TRUE;
  }

  void FrameShown(int frame) {
    if (!playing_ || frame < to_) return;
    if (left_ > 0 && --left_ == 0) {
      movie_->setPaused(true);
      playing_ = false;
      return;
    }
    movie_->jumpToFrame(from_);
  }

  void Close() {
    playing_ = false;
    if (label_) label_->setMovie(nullptr);
    delete movie_;
    movie_ = nullptr;
    delete buffer_;
    buffer_ = nullptr;
    data_.clear();
  }

  QLabel* label_;
  QByteArray data_;
  QBuffer* buffer_ = nullptr;
  QMovie* movie_ = nullptr;
  bool playing_ = false;
  int from_ = 0, to_ = 0, left_ = -1;

};

}  // namespace

Control* MakeAnimation(HWND hwnd, const CREATESTRUCTW& cs) { return new AnimateControl(hwnd, cs); }

int AnimationFrame(HWND animation) {
  auto* c = dynamic_cast<AnimateControl*>(Control::Of(animation));
  return c ? c->Frame() : -1;
}

}  // namespace zelora::mfc
