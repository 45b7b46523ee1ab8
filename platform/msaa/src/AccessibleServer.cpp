// The owner's side of the objects other processes read: each asking process gets its own numbers for the
// objects it was handed (held here until its proxy lets go, or until that process has gone), and every
// request runs on the thread of the window it names, like a sent message.
#include <algorithm>
#include <cerrno>
#include <map>
#include <mutex>
#include <signal.h>
#include <vector>

#include "msaa/objectbase.h"
#include "RemoteProtocol.h"
#include "com/ptr.h"
#include "win/remote.h"

namespace zelora::msaa {
namespace {

struct Exported {
  com::ComPtr<IAccessible> object;
  IUnknown* identity = nullptr;  // the key in byIdentity, kept alive by the object
};

struct Exports {
  std::map<uint32_t, Exported> byId;
  std::map<IUnknown*, uint32_t> byIdentity;
  uint32_t next = 0;
};

class AccessibleServer {
 public:
  static AccessibleServer& The() {
    static AccessibleServer* server = new AccessibleServer;
    return *server;
  }

  std::vector<uint8_t> Handle(HWND hwnd, DWORD caller, const uint8_t* data, size_t size);

 private:
  uint32_t Export(DWORD caller, IAccessible* acc);
  com::ComPtr<IAccessible> Find(DWORD caller, uint32_t id);
  void ReleaseIds(DWORD caller, const std::vector<uint32_t>& ids);
  void DropGoneCallersLocked();
  RemoteResult FromVariant(DWORD caller, IAccessible* acc, HRESULT hr, const VARIANT& v);
  // Up to `want` children of acc from `start`, each as a result written to out; returns how many.
  uint32_t WriteChildren(DWORD caller, IAccessible* acc, LONG start, LONG want, Writer& out,
                         std::vector<RemoteResult>* results);
  void WriteSubtree(DWORD caller, IAccessible* acc, uint32_t id, LONG want, Writer& out);

  std::mutex mutex_;
  std::map<DWORD, Exports> callers_;
  size_t requests_ = 0;
};

uint32_t AccessibleServer::Export(DWORD caller, IAccessible* acc) {
  com::ComPtr<IUnknown> identity;
  if (FAILED(acc->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(identity.Out()))) || !identity) return 0;
  std::lock_guard<std::mutex> lock(mutex_);
  Exports& e = callers_[caller];
  auto it = e.byIdentity.find(identity.Get());
  if (it != e.byIdentity.end()) return it->second;
  const uint32_t id = ++e.next;
  e.byId[id] = Exported{acc, identity.Get()};
  e.byIdentity[identity.Get()] = id;  // the held interface keeps the identity alive
  return id;
}

com::ComPtr<IAccessible> AccessibleServer::Find(DWORD caller, uint32_t id) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto c = callers_.find(caller);
  if (c == callers_.end()) return nullptr;
  auto it = c->second.byId.find(id);
  return it == c->second.byId.end() ? nullptr : it->second.object;
}

void AccessibleServer::ReleaseIds(DWORD caller, const std::vector<uint32_t>& ids) {
  std::vector<com::ComPtr<IAccessible>> dropped;  // released outside the lock
  std::lock_guard<std::mutex> lock(mutex_);
  auto c = callers_.find(caller);
  if (c == callers_.end()) return;
  for (uint32_t id : ids) {
    auto it = c->second.byId.find(id);
    if (it == c->second.byId.end()) continue;
    auto identity = c->second.byIdentity.find(it->second.identity);
    if (identity != c->second.byIdentity.end() && identity->second == id) c->second.byIdentity.erase(identity);
    dropped.push_back(std::move(it->second.object));
    c->second.byId.erase(it);
  }
}

void AccessibleServer::DropGoneCallersLocked() {
  for (auto it = callers_.begin(); it != callers_.end();) {
    const bool gone = kill(static_cast<pid_t>(it->first), 0) != 0 && errno == ESRCH;
    it = gone ? callers_.erase(it) : std::next(it);
  }
}

RemoteResult AccessibleServer::FromVariant(DWORD caller, IAccessible* acc, HRESULT hr, const VARIANT& v) {
  RemoteResult r;
  r.hr = hr;
  if (FAILED(hr)) return r;
  if (v.vt == VT_I4) {
    r.kind = RemoteResult::kChildId;
    r.childId = v.lVal;
    if (v.lVal != CHILDID_SELF) r.props = CollectProps(acc, v.lVal);
    return r;
  }
  if ((v.vt == VT_DISPATCH || v.vt == VT_UNKNOWN) && v.punkVal) {
    com::ComPtr<IAccessible> object;
    if (SUCCEEDED(v.punkVal->QueryInterface(IID_IAccessible, reinterpret_cast<void**>(object.Out()))) && object) {
      r.objectId = Export(caller, object);
      if (r.objectId) {
        r.kind = RemoteResult::kObject;
        r.props = CollectProps(object, CHILDID_SELF);
      }
    }
  }
  return r;
}

uint32_t AccessibleServer::WriteChildren(DWORD caller, IAccessible* acc, LONG start, LONG want, Writer& out,
                                         std::vector<RemoteResult>* results) {
  long count = 0;
  if (FAILED(acc->get_accChildCount(&count)) || count < 0) count = 0;
  start = std::max<LONG>(0, start);
  want = std::min<LONG>(static_cast<LONG>(count) - std::min<LONG>(start, count), want);
  std::vector<VARIANT> kids(static_cast<size_t>(std::max<LONG>(want, 0)));
  LONG got = 0;
  if (want > 0 && FAILED(AccessibleChildren(acc, start, want, kids.data(), &got))) got = 0;
  out.U32(static_cast<uint32_t>(got));
  for (LONG i = 0; i < got; ++i) {
    RemoteResult r = FromVariant(caller, acc, S_OK, kids[static_cast<size_t>(i)]);
    out.Result(r);
    VariantClear(&kids[static_cast<size_t>(i)]);
    if (results) results->push_back(std::move(r));
  }
  return static_cast<uint32_t>(got);
}

// Lists, depth first: the children of acc (object `id`), then the children of each child
// object that has any, each list after the list that names its object, while the budget lasts. An object gets
// one list at most, whatever the shape of the tree.
void AccessibleServer::WriteSubtree(DWORD caller, IAccessible* acc, uint32_t id, LONG want, Writer& out) {
  struct Pending {
    com::ComPtr<IAccessible> object;
    uint32_t id;
    LONG want;
  };
  Writer lists;
  uint32_t listCount = 0, results = 0;
  std::vector<Pending> stack{{acc, id, want}};
  std::map<uint32_t, bool> listed{{id, true}};
  std::vector<RemoteResult> kids;
  while (!stack.empty() && results < kSubtreeResults && lists.bytes.size() < kSubtreeBytes) {
    Pending p = std::move(stack.back());
    stack.pop_back();
    lists.U32(p.id);
    kids.clear();
    results += WriteChildren(caller, p.object, 0, p.want, lists, &kids);
    ++listCount;
    for (auto k = kids.rbegin(); k != kids.rend(); ++k) {
      if (k->kind != RemoteResult::kObject || FAILED(k->props.childCountHr) || k->props.childCount <= 0) continue;
      if (!listed.emplace(k->objectId, true).second) continue;
      if (com::ComPtr<IAccessible> object = Find(caller, k->objectId)) {
        stack.push_back({object, k->objectId, k->props.childCount});
      }
    }
  }
  out.U32(listCount);
  out.bytes.insert(out.bytes.end(), lists.bytes.begin(), lists.bytes.end());
}

std::vector<uint8_t> AccessibleServer::Handle(HWND hwnd, DWORD caller, const uint8_t* data, size_t size) {
  Reader in(data, size);
  Writer out;
  std::vector<uint32_t> released(std::min<uint32_t>(in.U32(), static_cast<uint32_t>(size / 4)));
  for (auto& id : released) id = in.U32();
  if (!released.empty()) ReleaseIds(caller, released);
  if ((++requests_ & 0xFF) == 0) {
    std::lock_guard<std::mutex> lock(mutex_);
    DropGoneCallersLocked();
  }
  const auto op = static_cast<RemoteOp>(in.U8());
  const uint32_t objectId = in.U32();
  const LONG child = in.I32();
  if (!in.ok) {
    out.I32(E_INVALIDARG);
    return out.bytes;
  }
  if (op == RemoteOp::kFromWindow) {
    com::ComPtr<IAccessible> acc;
    HRESULT hr = AccessibleObjectFromWindow(hwnd, static_cast<DWORD>(child), IID_IAccessible,
                                            reinterpret_cast<void**>(acc.Out()));
    com::ComVariant v(static_cast<IDispatch*>(acc.Get()));
    out.I32(S_OK);
    out.Result(FromVariant(caller, acc, hr, v));
    return out.bytes;
  }
  com::ComPtr<IAccessible> acc = Find(caller, objectId);
  if (!acc) {
    out.I32(E_INVALIDARG);
    return out.bytes;
  }
  out.I32(S_OK);
  com::ComVariant id(static_cast<LONG>(child));
  switch (op) {
    case RemoteOp::kProperties: out.Props(CollectProps(acc, child)); break;
    case RemoteOp::kChildren: WriteChildren(caller, acc, child, in.I32(), out, nullptr); break;
    case RemoteOp::kSubtree: WriteSubtree(caller, acc, objectId, in.I32(), out); break;
    case RemoteOp::kParent: {
      com::ComPtr<IDispatch> parent;
      HRESULT hr = acc->get_accParent(parent.Out());
      com::ComVariant v(static_cast<IDispatch*>(parent.Get()));
      out.Result(FromVariant(caller, acc, hr, v));
      break;
    }
    case RemoteOp::kChild: {
      com::ComPtr<IDispatch> kid;
      HRESULT hr = acc->get_accChild(id, kid.Out());
      com::ComVariant v;
      if (kid) {
        v = com::ComVariant(static_cast<IDispatch*>(kid.Get()));
      } else if (SUCCEEDED(hr)) {
        v = com::ComVariant(static_cast<LONG>(child));  // a simple element
      }
      out.Result(FromVariant(caller, acc, hr, v));
      break;
    }
    case RemoteOp::kFocus:
    case RemoteOp::kSelection: {
      com::ComVariant v;
      HRESULT hr = op == RemoteOp::kFocus ? acc->get_accFocus(&v) : acc->get_accSelection(&v);
      out.Result(FromVariant(caller, acc, hr, v));
      break;
    }
    case RemoteOp::kNavigate: {
      const LONG dir = in.I32();
      com::ComVariant v;
      HRESULT hr = acc->accNavigate(dir, id, &v);
      out.Result(FromVariant(caller, acc, hr, v));
      break;
    }
    case RemoteOp::kHitTest: {
      const LONG x = in.I32();
      const LONG y = in.I32();
      com::ComVariant v;
      HRESULT hr = acc->accHitTest(x, y, &v);
      out.Result(FromVariant(caller, acc, hr, v));
      break;
    }
    case RemoteOp::kSelect: out.I32(acc->accSelect(in.I32(), id)); break;
    case RemoteOp::kDefaultAction: out.I32(acc->accDoDefaultAction(id)); break;
    default: out.bytes.clear(); out.I32(E_INVALIDARG); break;
  }
  return out.bytes;
}

// Installed when the library is loaded: any process with windows may be asked.
const bool kInstalled = [] {
  win::user::SetRemoteService(win::user::RemoteServiceId::kAccessible,
                              [](HWND hwnd, DWORD caller, const uint8_t* data, size_t size) {
                                return AccessibleServer::The().Handle(hwnd, caller, data, size);
                              });
  return true;
}();

}  // namespace
}  // namespace zelora::msaa
