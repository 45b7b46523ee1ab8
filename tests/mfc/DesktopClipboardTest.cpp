// The station's clipboard joined to the desktop's: text goes both ways once, from any thread, other data
// of the desktop leaves the station alone; offscreen without being asked, nothing is joined.
#include <QClipboard>
#include <QCoreApplication>
#include <QMimeData>
#include <stdlib.h>
#include <unistd.h>

#include <thread>

#include "MfcFixture.h"
#include "testsupport/Support.h"
#include "win/clipboard.h"
#include "win/memory.h"

using namespace fixture;

namespace {

bool PutStation(UINT format, const std::string& bytes) {  // bytes without the terminating NUL
  if (!OpenClipboard(nullptr)) return false;
  EmptyClipboard();
  const size_t unit = format == CF_UNICODETEXT ? 2 : 1;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes.size() + unit);
  memcpy(GlobalLock(block), bytes.data(), bytes.size());
  GlobalUnlock(block);
  const bool ok = SetClipboardData(format, block) != nullptr;
  CloseClipboard();
  return ok;
}

bool PutStation(const std::u16string& text) {
  return PutStation(CF_UNICODETEXT, std::string(reinterpret_cast<const char*>(text.data()), text.size() * 2));
}

std::u16string StationText() {
  if (!OpenClipboard(nullptr)) return u"<busy>";
  HANDLE h = GetClipboardData(CF_UNICODETEXT);
  std::u16string text = h ? static_cast<const char16_t*>(GlobalLock(h)) : u"<none>";
  CloseClipboard();
  return text;
}

QString Q(const std::u16string& s) { return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size())); }

QString Desktop() { return QGuiApplication::clipboard()->text(QClipboard::Clipboard); }

void Settle() {
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

const char16_t kFromMail[] = u"https://example.org/a?b=1&c=\u00e9 \U0001F600";

}  // namespace

// Another process of the station: sees what the desktop put on the station's clipboard.
ZELORA_CHILD(readsDesktopText) { return StationText() == kFromMail ? 0 : 1; }

// Runs first: the bridge is not in place yet in this process.
TEST(DesktopClipboard, OffscreenJoinsNothingUnlessAsked) {
  StartQt();
  unsetenv("ZELORA_DESKTOP_CLIPBOARD");
  EXPECT_FALSE(zelora::mfc::InstallDesktopClipboard());
  QGuiApplication::clipboard()->setText("desktop's own");
  ASSERT_TRUE(PutStation(u"station's own"));
  Settle();
  EXPECT_EQ(Desktop(), "desktop's own");
  QGuiApplication::clipboard()->setText("desktop's again");
  Settle();
  EXPECT_EQ(StationText(), u"station's own");
}

TEST(DesktopClipboard, TextGoesBothWaysOnceAndOtherDataStaysOut) {
  StartQt();
  setenv("ZELORA_DESKTOP_CLIPBOARD", "1", 1);
  ASSERT_TRUE(zelora::mfc::InstallDesktopClipboard());
  EXPECT_TRUE(zelora::mfc::InstallDesktopClipboard());  // once is enough
  int desktopChanges = 0;
  QObject counter;
  QObject::connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, &counter, [&] { ++desktopChanges; });

  // Station to desktop, in either text format; the desktop's change does not come back.
  DWORD before = GetClipboardSequenceNumber();
  ASSERT_TRUE(PutStation(u"first"));
  const DWORD perWrite = GetClipboardSequenceNumber() - before;
  Settle();
  EXPECT_EQ(Desktop(), "first");
  const struct {
    UINT format;
    std::string bytes;
    QString desktop;
  } sets[] = {
      {CF_UNICODETEXT, std::string("L\0i\0n\0k\0", 8), "Link"},
      {CF_TEXT, "Caf\xe9 au lait", QString::fromUtf8("Caf\u00e9 au lait")},
  };
  for (const auto& c : sets) {
    before = GetClipboardSequenceNumber();
    ASSERT_TRUE(PutStation(c.format, c.bytes));
    Settle();
    EXPECT_EQ(Desktop(), c.desktop);
    EXPECT_EQ(GetClipboardSequenceNumber() - before, perWrite) << c.format;
  }
  EXPECT_EQ(desktopChanges, 3);

  // Desktop to station, seen by every process of the station; it does not bounce back either.
  before = GetClipboardSequenceNumber();
  QGuiApplication::clipboard()->setText(Q(kFromMail));
  Settle();
  EXPECT_EQ(StationText(), kFromMail);
  EXPECT_EQ(GetClipboardSequenceNumber() - before, perWrite);
  EXPECT_EQ(Desktop(), Q(kFromMail));
  EXPECT_EQ(desktopChanges, 4);  // the desktop's own change only
  EXPECT_EQ(zelora::test::WaitChild(zelora::test::SpawnChild("readsDesktopText")), 0);

  // The same text again, or data that is not text: the station's clipboard does not change.
  before = GetClipboardSequenceNumber();
  QGuiApplication::clipboard()->setText(Q(kFromMail));
  auto* image = new QMimeData;
  image->setData("image/png", QByteArray("\x89PNG\r\n\x1a\n", 8));
  QGuiApplication::clipboard()->setMimeData(image);
  Settle();
  EXPECT_EQ(GetClipboardSequenceNumber(), before);
  EXPECT_EQ(StationText(), kFromMail);

  // Emptied only: the desktop keeps what it has.
  QGuiApplication::clipboard()->setText("kept");
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  CloseClipboard();
  Settle();
  EXPECT_EQ(Desktop(), "kept");

  // Set on another thread: reaches the desktop through the GUI thread's loop.
  std::thread([] { EXPECT_TRUE(PutStation(u"from a worker")); }).join();
  for (int i = 0; i < 500 && Desktop() != "from a worker"; ++i) {
    QCoreApplication::processEvents();
    usleep(10000);
  }
  EXPECT_EQ(Desktop(), "from a worker");
  EXPECT_EQ(StationText(), u"from a worker");
}
