// LresultFromObject and ObjectFromLresult: a window hands its own object to the one who asked with
// WM_GETOBJECT. The answer is a ticket of this process: it serves once, within 10 seconds.
#include <chrono>
#include <map>
#include <mutex>

#include "com/ptr.h"
#include "msaa/accessible.h"

namespace {

constexpr auto kTicketLife = std::chrono::seconds(10);

struct Ticket {
  zelora::com::ComPtr<IUnknown> object;
  std::chrono::steady_clock::time_point expires;
};

struct Tickets {
  std::mutex mutex;
  std::map<LRESULT, Ticket> byValue;
  LRESULT next = 0;
  static Tickets& The() {
    static Tickets* t = new Tickets;
    return *t;
  }
  void DropExpiredLocked(std::chrono::steady_clock::time_point now) {
    for (auto it = byValue.begin(); it != byValue.end();) {
      it = it->second.expires <= now ? byValue.erase(it) : std::next(it);
    }
  }
};

}  // namespace

LRESULT LresultFromObject(REFIID riid, WPARAM, IUnknown* punk) {
  if (!punk) return E_INVALIDARG;
  zelora::com::ComPtr<IUnknown> object;
  if (FAILED(punk->QueryInterface(riid, reinterpret_cast<void**>(object.Out()))) || !object) return E_NOINTERFACE;
  Tickets& t = Tickets::The();
  const auto now = std::chrono::steady_clock::now();
  std::lock_guard<std::mutex> lock(t.mutex);
  t.DropExpiredLocked(now);
  t.next = t.next >= 0x3FFFFFFF ? 1 : t.next + 1;  // positive: a result, as failures are negative
  t.byValue[t.next] = Ticket{object, now + kTicketLife};
  return t.next;
}

HRESULT ObjectFromLresult(LRESULT lResult, REFIID riid, WPARAM, void** ppvObject) {
  if (!ppvObject) return E_POINTER;
  *ppvObject = nullptr;
  if (lResult <= 0) return E_INVALIDARG;
  zelora::com::ComPtr<IUnknown> object;
  {
    Tickets& t = Tickets::The();
    std::lock_guard<std::mutex> lock(t.mutex);
    t.DropExpiredLocked(std::chrono::steady_clock::now());
    auto it = t.byValue.find(lResult);
    if (it == t.byValue.end()) return E_INVALIDARG;
    object = std::move(it->second.object);
    t.byValue.erase(it);
  }
  return object->QueryInterface(riid, ppvObject);
}
