// Dial-up through a fake NetworkManager on a private session bus: the chosen connection is started, its
// states reach the window as "RasDialEvent" and are spoken in turn, hanging up ends only the connection this
// helper started, a failure arrives as the event's error, and without the service a box says so.
#include <QApplication>
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QElapsedTimer>
#include <QTimer>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "browser/reader/Announcer.h"
#include "browser/shell/system/DialUpHelper.h"
#include "mfc/App.h"
#include "mfc/Wnd.h"
#include "speech_services/lines/LineList.h"
#include "speech_services/lines/LineRecord.h"
#include "speech_services/settings/ResourceStrings.h"
#include "testsupport/RecordedLines.h"
#include "testsupport/Support.h"
#include "win/display.h"
#include "win/module.h"
#include "win/registry.h"
#include "win/text.h"
#include "win/user.h"
#include "testsupport/QtApp.h"

namespace {

const char* const kNmPath = "/org/freedesktop/NetworkManager";
const char* const kActiveInterface = "org.freedesktop.NetworkManager.Connection.Active";

// ---- The fake NetworkManager (a child process) --------------------------------------------------------------

// Connections "id:type" from the arguments; an active connection 0 (someone else's) is up from the start. The
// connection named "NoSecrets" fails while activating, "Refused" cannot be started.
class FakeNetworkManager : public QDBusVirtualObject {
 public:
  FakeNetworkManager(QDBusConnection bus, const std::vector<std::string>& connections) : bus_(bus) {
    for (const std::string& c : connections) {
      const size_t colon = c.find(':');
      connections_.push_back({c.substr(0, colon), c.substr(colon + 1)});
    }
    states_[0] = 2;
  }

  QString introspect(const QString&) const override { return {}; }

  bool handleMessage(const QDBusMessage& m, const QDBusConnection& connection) override {
    const QString path = m.path(), member = m.member();
    const QString base = QString::fromLatin1(kNmPath);
    if (member == QLatin1String("ListConnections")) {
      QList<QDBusObjectPath> paths;
      for (size_t i = 0; i < connections_.size(); ++i)
        paths << QDBusObjectPath(base + "/Settings/" + QString::number(i + 1));
      return connection.send(m.createReply(QVariant::fromValue(paths)));
    }
    if (member == QLatin1String("GetSettings")) {
      const size_t n = path.section('/', -1).toULong();
      if (n < 1 || n > connections_.size()) return false;
      QDBusArgument settings;
      settings.beginMap(QMetaType::fromType<QString>(), QMetaType::fromType<QVariantMap>());
      settings.beginMapEntry();
      settings << QStringLiteral("connection")
               << QVariantMap{{QStringLiteral("id"), QString::fromStdString(connections_[n - 1].first)},
                              {QStringLiteral("type"), QString::fromStdString(connections_[n - 1].second)}};
      settings.endMapEntry();
      settings.endMap();
      return connection.send(m.createReply(QVariant::fromValue(settings)));
    }
    if (member == QLatin1String("ActivateConnection")) {
      const QString target = m.arguments().at(0).value<QDBusObjectPath>().path();
      const size_t n = target.section('/', -1).toULong();
      if (n < 1 || n > connections_.size() || connections_[n - 1].first == "Refused")
        return connection.send(m.createErrorReply(QStringLiteral("org.freedesktop.NetworkManager.Failed"), "no"));
      const int active = next_++;
      states_[active] = 0;
      from_[active] = target;
      const bool fails = connections_[n - 1].first == "NoSecrets";
      QTimer::singleShot(100, [this, active] { SetState(active, 1, 0); });
      QTimer::singleShot(400, [this, active, fails] { SetState(active, fails ? 4 : 2, fails ? 9 : 0); });
      return connection.send(m.createReply(QVariant::fromValue(QDBusObjectPath(ActivePath(active)))));
    }
    if (member == QLatin1String("DeactivateConnection")) {
      const QString target = m.arguments().at(0).value<QDBusObjectPath>().path();
      const int active = target.section('/', -1).toInt();
      if (!target.startsWith(base + "/ActiveConnection/") || !states_.count(active) || states_[active] == 4)
        return connection.send(m.createErrorReply(QStringLiteral("org.freedesktop.NetworkManager.Failed"), "no"));
      SetState(active, 4, 2);
      return connection.send(m.createReply());
    }
    if (member == QLatin1String("Get") && path.startsWith(base + "/ActiveConnection/")) {
      const int active = path.section('/', -1).toInt();
      if (!states_.count(active))
        return connection.send(m.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownObject"), "no"));
      if (m.arguments().value(1).toString() == QLatin1String("Connection"))
        return connection.send(
            m.createReply(QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusObjectPath(from_[active]))))));
      return connection.send(m.createReply(QVariant::fromValue(QDBusVariant(QVariant::fromValue(states_[active])))));
    }
    return false;
  }

 private:
  static QString ActivePath(int n) { return QString::fromLatin1(kNmPath) + "/ActiveConnection/" + QString::number(n); }
  void SetState(int active, uint state, uint reason) {
    if (states_[active] == 4) return;
    states_[active] = state;
    QDBusMessage signal =
        QDBusMessage::createSignal(ActivePath(active), QString::fromLatin1(kActiveInterface), "StateChanged");
    signal << state << reason;
    bus_.send(signal);
  }

  QDBusConnection bus_;
  std::vector<std::pair<std::string, std::string>> connections_;
  std::map<int, uint> states_;
  std::map<int, QString> from_;  // the stored connection each activation started
  int next_ = 1;
};

ZELORA_CHILD(fakenm) {
  int argc = 1;
  char name[] = "fakenm";
  char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);
  QDBusConnection bus = QDBusConnection::sessionBus();
  FakeNetworkManager fake(bus, args);
  if (!bus.registerVirtualObject(QString::fromLatin1(kNmPath), &fake, QDBusConnection::SubPath)) return 2;
  if (!bus.registerService(QStringLiteral("org.freedesktop.NetworkManager"))) return 3;
  return app.exec();
}

// ---- The browser's side -------------------------------------------------------------------------------------

using zelora::test::PumpUntil;
using zelora::test::StartQt;

// What the announcer says and shows, one line a call.
using Heard = zelora::test::RecordedLines;

// The frame's part: each "RasDialEvent" is said as the frame says it.
class DialWindow : public CFrameWnd {
 public:
  CAnnouncer* announcer = nullptr;
  std::vector<std::pair<WPARAM, LPARAM>> events;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message != CDialUpHelper::DialEventMessage()) return CFrameWnd::WindowProc(message, wParam, lParam);
    events.emplace_back(wParam, lParam);
    const std::string text = CDialUpHelper::EventText(wParam, lParam);
    if (!text.empty()) announcer->SpeakAndShow(CString(text.c_str()), true);
    return 0;
  }
};

std::vector<std::string> gBoxTexts;
int RecordDialBox(HWND, std::u16string_view text, std::u16string_view, UINT type) {
  gBoxTexts.push_back(zelora::win::WideToUtf8(text));
  return zelora::win::user::DefaultMessageBoxButton(type);
}

// The stored connection an activation started (its number in the fake's list), or 0.
int ActiveFrom(int n) {
  QDBusMessage call =
      QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.NetworkManager"),
                                     QString::fromLatin1(kNmPath) + "/ActiveConnection/" + QString::number(n),
                                     QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
  call << QString::fromLatin1(kActiveInterface) << QStringLiteral("Connection");
  const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 5000);
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return 0;
  return reply.arguments()
      .at(0)
      .value<QDBusVariant>()
      .variant()
      .value<QDBusObjectPath>()
      .path()
      .section('/', -1)
      .toInt();
}

uint ActiveState(int n) {
  QDBusMessage call =
      QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.NetworkManager"),
                                     QString::fromLatin1(kNmPath) + "/ActiveConnection/" + QString::number(n),
                                     QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
  call << QString::fromLatin1(kActiveInterface) << QStringLiteral("State");
  const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 5000);
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return 99;
  return reply.arguments().at(0).value<QDBusVariant>().variant().toUInt();
}

void SetProfile(const char* name) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "RemoteAccess", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  if (name)
    RegSetValueExA(key, "InternetProfile", 0, REG_SZ, reinterpret_cast<const BYTE*>(name),
                   static_cast<DWORD>(strlen(name) + 1));
  else
    RegDeleteValueA(key, "InternetProfile");
  RegCloseKey(key);
}

class DialUp : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // A private session bus, before anything in this process connects to one.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    daemon_ = fork();
    if (daemon_ == 0) {
      prctl(PR_SET_PDEATHSIG, SIGTERM);  // the bus goes with this test
      close(fds[0]);
      const std::string fd = "--print-address=" + std::to_string(fds[1]);
      execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", "--nopidfile", fd.c_str(), nullptr);
      _exit(127);
    }
    close(fds[1]);
    std::string address;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') address += c;
    close(fds[0]);
    ASSERT_FALSE(address.empty()) << "dbus-daemon did not start";
    setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    setenv("ZELORA_NM_BUS", "session", 1);
  }
  static void TearDownTestSuite() {
    if (daemon_ > 0) {
      kill(daemon_, SIGTERM);
      waitpid(daemon_, nullptr, 0);
    }
  }
  void SetUp() override {
    StartQt();
    HMODULE res = LoadLibraryA("zelres.dll");
    ASSERT_NE(res, nullptr);
    AfxSetResourceHandle(res);
    zelora::mfc::InstallLayerProviders();
    static zelora::win::user::DisplayProvider boxes;
    boxes.messageBox = &RecordDialBox;
    zelora::win::user::SetDisplayProvider(&boxes);
    gBoxTexts.clear();
    announcer_.AddShowOutput(&heard_);
    window_ = new DialWindow;  // a frame deletes itself when its window goes
    window_->announcer = &announcer_;
    ASSERT_TRUE(window_->Create(nullptr, "Dial host", WS_OVERLAPPEDWINDOW));
  }
  void TearDown() override {
    if (window_) window_->DestroyWindow();
    if (fake_ > 0) {
      kill(fake_, SIGTERM);
      zelora::test::WaitChild(fake_, 10000);
    }
  }
  void StartFake(const std::vector<std::string>& connections) {
    fake_ = zelora::test::SpawnChild("fakenm", connections);
    ASSERT_TRUE(PumpUntil([] {
      return QDBusConnection::sessionBus()
          .interface()
          ->isServiceRegistered(QStringLiteral("org.freedesktop.NetworkManager"))
          .value();
    }));
  }
  static std::string S(UINT id) { return LoadResString(id); }

  static pid_t daemon_;
  pid_t fake_ = -1;
  CAnnouncer announcer_;
  Heard heard_;
  DialWindow* window_ = nullptr;
};
pid_t DialUp::daemon_ = -1;

TEST_F(DialUp, WithoutTheServiceABoxSaysSoAndNothingElseHappens) {
  CDialUpHelper helper(&announcer_);
  helper.Dial(window_->GetSafeHwnd());
  EXPECT_EQ(gBoxTexts, std::vector<std::string>{S(117)});
  EXPECT_FALSE(helper.IsConnected());
  helper.HangUp();
  EXPECT_EQ(heard_.lines, std::vector<std::string>{S(113)});
  EXPECT_EQ(gBoxTexts.size(), 1u);
}

TEST_F(DialUp, DialsConnectsAndHangsUpOnlyItsOwnConnection) {
  StartFake({"Wired:802-3-ethernet", "Zeta modem:gsm", "Alpha modem:cdma"});
  SetProfile(nullptr);
  CDialUpHelper helper(&announcer_);
  helper.Dial(window_->GetSafeHwnd());
  ASSERT_TRUE(PumpUntil([&] { return window_->events.size() >= 2; }));
  EXPECT_TRUE(gBoxTexts.empty());
  EXPECT_TRUE(helper.IsConnected());
  EXPECT_EQ(ActiveState(1), 2u);
  EXPECT_EQ(ActiveFrom(1), 3);  // the first dial-up connection by name: "Alpha modem"
  helper.HangUp();
  EXPECT_FALSE(helper.IsConnected());
  EXPECT_EQ(heard_.lines, (std::vector<std::string>{S(111), S(115), S(112), S(113), S(114)}));
  EXPECT_EQ(ActiveState(1), 4u);
  EXPECT_EQ(ActiveState(0), 2u);  // someone else's connection stays up
  helper.HangUp();                // nothing of its own left: only 113
  EXPECT_EQ(heard_.lines.back(), S(113));
  EXPECT_EQ(ActiveState(0), 2u);
}

TEST_F(DialUp, ChoosesTheProfileAndReportsFailuresAsEvents) {
  StartFake({"Wired:802-3-ethernet", "NoSecrets:pppoe", "Refused:gsm", "Mobile:gsm"});
  const struct {
    const char* profile;
    std::vector<std::pair<WPARAM, LPARAM>> events;
    std::string box;
  } cases[] = {
      {"NoSecrets", {{CDialUpHelper::kStateConnecting, 0}, {CDialUpHelper::kStateDisconnected, 9}}, ""},
      {"Refused", {{CDialUpHelper::kStateDisconnected, CDialUpHelper::kErrorRefused}}, ""},
      {"Nowhere", {}, FormatResText(S(110), {"Mobile\nNoSecrets\nRefused\nWired"})},
  };
  for (const auto& c : cases) {
    SetProfile(c.profile);
    window_->events.clear();
    gBoxTexts.clear();
    CDialUpHelper helper(&announcer_);
    helper.Dial(window_->GetSafeHwnd());
    if (!c.events.empty()) {
      EXPECT_TRUE(PumpUntil([&] { return window_->events.size() >= c.events.size(); })) << c.profile;
    }
    EXPECT_EQ(window_->events, c.events) << c.profile;
    EXPECT_EQ(gBoxTexts, c.box.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.box}) << c.profile;
    EXPECT_FALSE(helper.IsConnected()) << c.profile;
  }
  EXPECT_EQ(CDialUpHelper::EventText(CDialUpHelper::kStateDisconnected, 9), S(1979));
  EXPECT_EQ(CDialUpHelper::EventText(CDialUpHelper::kStateDisconnected, CDialUpHelper::kErrorRefused), S(1985));
}

TEST_F(DialUp, TheHelperGoingEndsItsConnection) {
  StartFake({"Mobile:gsm"});
  SetProfile("Mobile");
  {
    CDialUpHelper helper(&announcer_);
    helper.Dial(window_->GetSafeHwnd());
    ASSERT_TRUE(PumpUntil([&] { return window_->events.size() >= 2; }));
    EXPECT_EQ(ActiveState(1), 2u);
    EXPECT_EQ(ActiveFrom(1), 1);  // the profile's connection
  }
  EXPECT_EQ(ActiveState(1), 4u);
  EXPECT_EQ(ActiveState(0), 2u);
}

}  // namespace
