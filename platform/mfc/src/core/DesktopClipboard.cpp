// The station's clipboard and the desktop's: text this process puts on the station's clipboard goes to the
// desktop's clipboard, and text another program of the desktop copies comes onto the station's clipboard.
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QThread>
#include <QTimer>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "mfc/App.h"
#include "win/clipboard.h"
#include "win/memory.h"

namespace zelora::mfc {
namespace {

// Tries of a station clipboard that another opener holds, a tenth of a second apart.
constexpr int kStationOpenTries = 20;

class DesktopClipboardBridge : public QObject {
 public:
  explicit DesktopClipboardBridge(QObject* parent);
  ~DesktopClipboardBridge() override;

  // Gives the desktop the text this process set on the station's clipboard (on the GUI thread).
  void ToDesktop(const QString& text);
  // Whether this bridge is writing the station's clipboard now (its own change must not go back).
  bool WritingStation() const { return writingStation_; }

 private:
  void DesktopChanged();
  void FromDesktop(int triesLeft);
  // Puts the text on the station's clipboard unless it holds it already; false when the clipboard was busy.
  bool PutOnStation(const QString& text);

  bool writingDesktop_ = false;
  bool writingStation_ = false;
};

std::mutex gBridgeMutex;
DesktopClipboardBridge* gBridge = nullptr;

void StationTextSet(const std::u16string& text) {
  const QString q = QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
  DesktopClipboardBridge* bridge;
  {
    std::lock_guard<std::mutex> lock(gBridgeMutex);
    bridge = gBridge;
    if (!bridge) return;
    if (QThread::currentThread() != bridge->thread()) {
      // Queued to the GUI thread; dropped if the bridge is gone before it runs.
      QMetaObject::invokeMethod(bridge, [bridge, q] { bridge->ToDesktop(q); }, Qt::QueuedConnection);
      return;
    }
  }
  // On the GUI thread the bridge can only go away with this thread's own event loop: no lock needed.
  if (!bridge->WritingStation()) bridge->ToDesktop(q);
}

DesktopClipboardBridge::DesktopClipboardBridge(QObject* parent) : QObject(parent) {
  connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, &DesktopClipboardBridge::DesktopChanged);
  std::lock_guard<std::mutex> lock(gBridgeMutex);
  gBridge = this;
  win::user::SetClipboardTextListener(&StationTextSet);
}

DesktopClipboardBridge::~DesktopClipboardBridge() {
  std::lock_guard<std::mutex> lock(gBridgeMutex);
  win::user::SetClipboardTextListener(nullptr);
  gBridge = nullptr;
}

void DesktopClipboardBridge::ToDesktop(const QString& text) {
  writingDesktop_ = true;
  QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard);
  writingDesktop_ = false;
}

void DesktopClipboardBridge::DesktopChanged() {
  if (writingDesktop_) return;
  if (QGuiApplication::clipboard()->ownsClipboard()) return;  // our own text, already on the station
  FromDesktop(kStationOpenTries);
}

void DesktopClipboardBridge::FromDesktop(int triesLeft) {
  const QMimeData* data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
  if (!data || !data->hasText()) return;  // nothing, or no text: the station's clipboard stays as it is
  if (PutOnStation(data->text()) || triesLeft <= 1) return;
  // Another opener holds the station's clipboard: try again with whatever the desktop holds then.
  QTimer::singleShot(100, this, [this, triesLeft] {
    if (!QGuiApplication::clipboard()->ownsClipboard()) FromDesktop(triesLeft - 1);
  });
}

bool DesktopClipboardBridge::PutOnStation(const QString& text) {
  if (!OpenClipboard(nullptr)) return false;
  bool same = false;
  if (HANDLE h = GetClipboardData(CF_UNICODETEXT)) {
    const auto* held = static_cast<const char16_t*>(GlobalLock(h));
    same = held && QStringView(held) == text;
    GlobalUnlock(h);
  }
  if (!same) {
    const size_t bytes = (static_cast<size_t>(text.size()) + 1) * sizeof(char16_t);
    if (HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes)) {
      std::memcpy(GlobalLock(block), text.utf16(), bytes);
      GlobalUnlock(block);
      writingStation_ = true;
      EmptyClipboard();
      if (!SetClipboardData(CF_UNICODETEXT, block)) GlobalFree(block);
    }
  }
  CloseClipboard();
  writingStation_ = false;
  return true;
}

bool DesktopClipboardWanted() {
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return false;
  const char* force = std::getenv("ZELORA_DESKTOP_CLIPBOARD");
  if (force && std::strcmp(force, "1") == 0) return true;
  const QString platform = QGuiApplication::platformName();
  return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

}  // namespace

bool InstallDesktopClipboard() {
  if (!DesktopClipboardWanted()) return false;
  if (QThread::currentThread() != QCoreApplication::instance()->thread()) return false;
  {
    std::lock_guard<std::mutex> lock(gBridgeMutex);
    if (gBridge) return true;
  }
  new DesktopClipboardBridge(QCoreApplication::instance());  // goes with the application
  return true;
}

}  // namespace zelora::mfc
