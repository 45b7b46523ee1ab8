// Notification-area records, each with its Qt tray icon when the desktop has a tray.
#include "mfc/TrayIcon.h"

#include <QIcon>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <cstring>
#include <map>
#include <memory>
#include <utility>

#include "mfc/Image.h"

namespace {

struct Record {
  NOTIFYICONDATAA data{};
  QPixmap icon;  // a copy of the icon's image: the caller may destroy its icon
  std::unique_ptr<QSystemTrayIcon> tray;
};

std::map<std::pair<HWND, UINT>, Record>& Records() {
  static auto* m = new std::map<std::pair<HWND, UINT>, Record>;  // UI thread only; lives until the process ends
  return *m;
}

void Post(const NOTIFYICONDATAA& d, UINT mouseMessage) {
  if ((d.uFlags & NIF_MESSAGE) && d.uCallbackMessage && IsWindow(d.hWnd))
    PostMessageA(d.hWnd, d.uCallbackMessage, d.uID, static_cast<LPARAM>(mouseMessage));
}

void Apply(Record& r, const NOTIFYICONDATAA& in) {
  if (in.uFlags & NIF_MESSAGE) {
    r.data.uCallbackMessage = in.uCallbackMessage;
    r.data.uFlags |= NIF_MESSAGE;
  }
  if (in.uFlags & NIF_ICON) {
    const QPixmap* p = zelora::mfc::IconPixmap(in.hIcon);
    r.icon = p ? p->copy() : QPixmap();
    r.data.hIcon = in.hIcon;
    r.data.uFlags |= NIF_ICON;
  }
  if (in.uFlags & NIF_TIP) {
    // Never read past the field, and always ended.
    const size_t n = strnlen(in.szTip, sizeof in.szTip - 1);
    std::memset(r.data.szTip, 0, sizeof r.data.szTip);
    std::memcpy(r.data.szTip, in.szTip, n);
    r.data.uFlags |= NIF_TIP;
  }
  if (!QSystemTrayIcon::isSystemTrayAvailable()) return;
  if (!r.tray) {
    r.tray = std::make_unique<QSystemTrayIcon>();
    const HWND hwnd = r.data.hWnd;
    const UINT id = r.data.uID;
    QObject::connect(r.tray.get(), &QSystemTrayIcon::activated, r.tray.get(), [hwnd, id](QSystemTrayIcon::ActivationReason why) {
      if (why == QSystemTrayIcon::DoubleClick) zelora::mfc::FireTrayEvent(hwnd, id, WM_LBUTTONDBLCLK);
      else if (why == QSystemTrayIcon::Context) zelora::mfc::FireTrayEvent(hwnd, id, WM_RBUTTONUP);
    });
  }
  r.tray->setIcon(QIcon(r.icon));
  r.tray->setToolTip(QString::fromLocal8Bit(r.data.szTip));
  r.tray->show();
}

}  // namespace

BOOL Shell_NotifyIconA(DWORD message, PNOTIFYICONDATAA data) {
  if (!data || data->cbSize < sizeof(NOTIFYICONDATAA) || !IsWindow(data->hWnd)) return FALSE;
  auto& records = Records();
  const auto key = std::make_pair(data->hWnd, data->uID);
  auto it = records.find(key);
  switch (message) {
    case NIM_ADD: {
      if (it != records.end()) return FALSE;
      Record& r = records[key];
      r.data.cbSize = sizeof(NOTIFYICONDATAA);
      r.data.hWnd = data->hWnd;
      r.data.uID = data->uID;
      Apply(r, *data);
      return TRUE;
    }
    case NIM_MODIFY:
      if (it == records.end()) return FALSE;
      Apply(it->second, *data);
      return TRUE;
    case NIM_DELETE:
      if (it == records.end()) return FALSE;
      records.erase(it);
      return TRUE;
    default:
      return FALSE;
  }
}

namespace zelora::mfc {

bool GetTrayRecord(HWND hwnd, UINT id, NOTIFYICONDATAA* record) {
  auto it = Records().find({hwnd, id});
  if (it == Records().end()) return false;
  if (record) *record = it->second.data;
  return true;
}

bool TrayIconShown(HWND hwnd, UINT id) {
  auto it = Records().find({hwnd, id});
  return it != Records().end() && it->second.tray && it->second.tray->isVisible();
}

bool FireTrayEvent(HWND hwnd, UINT id, UINT mouseMessage) {
  auto it = Records().find({hwnd, id});
  if (it == Records().end()) return false;
  Post(it->second.data, mouseMessage);
  return true;
}

}  // namespace zelora::mfc
