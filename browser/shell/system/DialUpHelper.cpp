#include "browser/shell/system/DialUpHelper.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QVariantMap>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "browser/reader/Announcer.h"
#include "browser/shell/system/DialUpWatch.h"
#include "speech_services/settings/ResourceStrings.h"
#include "win/display.h"
#include "win/registry.h"
#include "win/user.h"
#include "zelora/messages.h"
#include "zelres/StringIds.h"

namespace {

constexpr unsigned kReasonLast = 14;

constexpr unsigned kNmActivating = 1;
constexpr unsigned kNmActivated = 2;
constexpr unsigned kNmDeactivated = 4;
constexpr unsigned kNmReasonUserDisconnected = 2;

const char* const kNmService = "org.freedesktop.NetworkManager";
const char* const kNmPath = "/org/freedesktop/NetworkManager";
const char* const kNmSettingsPath = "/org/freedesktop/NetworkManager/Settings";
const char* const kNmSettings = "org.freedesktop.NetworkManager.Settings";
const char* const kNmConnection = "org.freedesktop.NetworkManager.Settings.Connection";
const char* const kNmActive = "org.freedesktop.NetworkManager.Connection.Active";
const char* const kDBusProperties = "org.freedesktop.DBus.Properties";

QDBusConnection DialBus() {
  const char* which = std::getenv("ZELORA_NM_BUS");
  return which && std::strcmp(which, "session") == 0 ? QDBusConnection::sessionBus() : QDBusConnection::systemBus();
}

bool HaveNetworkManager() {
  QDBusConnection bus = DialBus();
  if (!bus.isConnected() || !bus.interface()) return false;
  return bus.interface()->isServiceRegistered(QString::fromLatin1(kNmService)).value();
}

QDBusMessage CallNm(const QString& path, const char* interface, const char* method, const QVariantList& args = {}) {
  QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(kNmService), path,
                                                     QString::fromLatin1(interface), QString::fromLatin1(method));
  call.setArguments(args);
  return DialBus().call(call, QDBus::Block, 10000);
}

struct DialConnection {
  std::string path;
  std::string id;
  std::string type;
};

// NetworkManager's stored connections with their names and types.
std::vector<DialConnection> ListDialConnections() {
  std::vector<DialConnection> connections;
  const QDBusMessage reply = CallNm(QString::fromLatin1(kNmSettingsPath), kNmSettings, "ListConnections");
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return connections;
  QList<QDBusObjectPath> paths;
  reply.arguments().at(0).value<QDBusArgument>() >> paths;
  for (const QDBusObjectPath& path : paths) {
    const QDBusMessage got = CallNm(path.path(), kNmConnection, "GetSettings");
    if (got.type() != QDBusMessage::ReplyMessage || got.arguments().isEmpty()) continue;
    const QDBusArgument settings = got.arguments().at(0).value<QDBusArgument>();
    DialConnection c;
    c.path = path.path().toStdString();
    settings.beginMap();
    while (!settings.atEnd()) {
      QString group;
      QVariantMap values;
      settings.beginMapEntry();
      settings >> group >> values;
      settings.endMapEntry();
      if (group == QLatin1String("connection")) {
        c.id = values.value(QStringLiteral("id")).toString().toStdString();
        c.type = values.value(QStringLiteral("type")).toString().toStdString();
      }
    }
    settings.endMap();
    connections.push_back(std::move(c));
  }
  return connections;
}

std::string DialProfile() {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, "RemoteAccess", 0, KEY_READ, &key) != ERROR_SUCCESS) return {};
  char profile[255] = {};
  DWORD size = sizeof profile - 1, type = 0;
  const LONG read = RegQueryValueExA(key, "InternetProfile", nullptr, &type, reinterpret_cast<BYTE*>(profile), &size);
  RegCloseKey(key);
  return read == ERROR_SUCCESS && type == REG_SZ ? std::string(profile) : std::string();
}

bool IsDialUpType(const std::string& type) {
  return type == "gsm" || type == "cdma" || type == "pppoe" || type == "bluetooth";
}

void DialSayAndShow(CAnnouncer* announcer, UINT id) {
  if (announcer) announcer->SpeakAndShow(CString(LoadResString(id).c_str()), /*flush=*/true);
}

}  // namespace

CDialUpHelper::CDialUpHelper(CAnnouncer* announcer) : announcer_(announcer) {}

CDialUpHelper::~CDialUpHelper() {
  if (!active_.empty()) Deactivate();
}

UINT CDialUpHelper::DialEventMessage() {
  static const UINT message = RegisterWindowMessageW(zelora::messages::kRasDialEvent);
  return message;
}

std::string CDialUpHelper::GetErrorText(LPARAM error) {
  if (error == kErrorRefused) return LoadResString(StringId::kConnectionRefused);
  // The texts of NetworkManager's reasons 0 to 14 follow one another from the first.
  if (error >= 0 && error <= static_cast<LPARAM>(kReasonLast))
    return LoadResString(StringId::kConnectionFailed + static_cast<UINT>(error));
  return LoadResString(StringId::kConnectionFailed);
}

std::string CDialUpHelper::EventText(WPARAM state, LPARAM error) {
  if (error != 0) return GetErrorText(error);
  switch (state) {
    case kStateConnecting:
      return LoadResString(StringId::kConnecting);
    case kStateAuthenticated:
      return LoadResString(StringId::kAuthenticated);
    case kStateConnected:
      return LoadResString(StringId::kConnected);
    case kStateDisconnected:
      return LoadResString(StringId::kDisconnected);
    default:
      return {};
  }
}

void CDialUpHelper::Dial(HWND window) {
  if (!HaveNetworkManager()) {
    MessageBoxA(window, LoadResString(StringId::kNoDialUpNetworking).c_str(), LoadResString(StringId::kProgramName).c_str(),
                MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  std::vector<DialConnection> connections = ListDialConnections();
  std::sort(connections.begin(), connections.end(),
            [](const DialConnection& a, const DialConnection& b) { return a.id < b.id; });
  const std::string profile = DialProfile();
  const DialConnection* chosen = nullptr;
  for (const DialConnection& c : connections) {
    if (profile.empty() ? IsDialUpType(c.type) : c.id == profile) {
      chosen = &c;
      break;
    }
  }
  if (!chosen) {
    std::string names;
    for (const DialConnection& c : connections) names += (names.empty() ? "" : "\n") + c.id;
    const std::string text = FormatResText(LoadResString(StringId::kNoDialUpConnection), {names});
    MessageBoxA(window, text.c_str(), LoadResString(StringId::kProgramName).c_str(), MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  DialSayAndShow(announcer_, StringId::kDialling);
  if (!active_.empty()) Deactivate();  // a new dial replaces the connection this helper started before
  window_ = window;
  lastState_ = 0;
  const QDBusObjectPath none(QStringLiteral("/"));
  const QDBusMessage reply =
      CallNm(QString::fromLatin1(kNmPath), "org.freedesktop.NetworkManager", "ActivateConnection",
             {QVariant::fromValue(QDBusObjectPath(QString::fromStdString(chosen->path))), QVariant::fromValue(none),
              QVariant::fromValue(none)});
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
    if (window_) PostMessageA(window_, DialEventMessage(), kStateDisconnected, kErrorRefused);
    return;
  }
  active_ = reply.arguments().at(0).value<QDBusObjectPath>().path().toStdString();
  if (active_.empty() || active_ == "/") {
    active_.clear();
    if (window_) PostMessageA(window_, DialEventMessage(), kStateDisconnected, kErrorRefused);
    return;
  }
  watch_ = std::make_unique<CDialUpWatch>(this);
  DialBus().connect(QString::fromLatin1(kNmService), QString::fromStdString(active_), QString::fromLatin1(kNmActive),
                    QStringLiteral("StateChanged"), watch_.get(), SLOT(OnStateChanged(uint, uint)));
  // A change that came before the watch was in place is read once.
  const QDBusMessage state = CallNm(QString::fromStdString(active_), kDBusProperties, "Get",
                                    {QString::fromLatin1(kNmActive), QStringLiteral("State")});
  if (state.type() == QDBusMessage::ReplyMessage && !state.arguments().isEmpty())
    OnStateChanged(state.arguments().at(0).value<QDBusVariant>().variant().toUInt(), 0);
}

void CDialUpHelper::OnStateChanged(unsigned state, unsigned reason) {
  if (state == lastState_ || !window_) return;
  lastState_ = state;
  if (state == kNmActivating) {
    PostMessageA(window_, DialEventMessage(), kStateConnecting, 0);
  } else if (state == kNmActivated) {
    PostMessageA(window_, DialEventMessage(), kStateConnected, 0);
  } else if (state == kNmDeactivated) {
    const bool failed = reason > kNmReasonUserDisconnected;
    PostMessageA(window_, DialEventMessage(), kStateDisconnected, failed ? static_cast<LPARAM>(reason) : 0);
  }
}

void CDialUpHelper::Forget() {
  if (watch_) {
    DialBus().disconnect(QString::fromLatin1(kNmService), QString::fromStdString(active_),
                         QString::fromLatin1(kNmActive), QStringLiteral("StateChanged"), watch_.get(),
                         SLOT(OnStateChanged(uint, uint)));
    watch_.reset();
  }
  active_.clear();
}

void CDialUpHelper::Deactivate() {
  const std::string active = active_;
  Forget();
  if (!HaveNetworkManager()) return;
  CallNm(QString::fromLatin1(kNmPath), "org.freedesktop.NetworkManager", "DeactivateConnection",
         {QVariant::fromValue(QDBusObjectPath(QString::fromStdString(active)))});
}

void CDialUpHelper::HangUp() {
  DialSayAndShow(announcer_, StringId::kHangingUp);
  if (active_.empty() || !HaveNetworkManager()) return;
  const std::string active = active_;
  Forget();  // its own ending is told here, not as an event
  const QDBusMessage reply =
      CallNm(QString::fromLatin1(kNmPath), "org.freedesktop.NetworkManager", "DeactivateConnection",
             {QVariant::fromValue(QDBusObjectPath(QString::fromStdString(active)))});
  if (reply.type() == QDBusMessage::ReplyMessage) DialSayAndShow(announcer_, StringId::kDisconnected);
}

bool CDialUpHelper::IsConnected() {
  if (active_.empty()) return false;
  if (!HaveNetworkManager()) {
    Forget();
    return false;
  }
  const QDBusMessage reply = CallNm(QString::fromStdString(active_), kDBusProperties, "Get",
                                    {QString::fromLatin1(kNmActive), QStringLiteral("State")});
  const unsigned state = reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
                             ? reply.arguments().at(0).value<QDBusVariant>().variant().toUInt()
                             : 0;
  if (state == kNmActivating || state == kNmActivated) return true;
  Forget();
  return false;
}
