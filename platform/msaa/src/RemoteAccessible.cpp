// Proxies for other processes' objects.
#include "RemoteAccessible.h"

#include <unistd.h>

#include <algorithm>

#include "Remote.h"
#include "win/remote.h"

namespace zelora::msaa {
namespace {

using Key = std::pair<pid_t, uint32_t>;

// The live proxies, and the objects let go of that each owner has not been told about yet. The lock is
// recursive: a proxy's last Release runs under it, so that no look-up can take a proxy that is being deleted.
struct Registry {
  std::recursive_mutex mutex;
  std::map<Key, RemoteAccessible*> proxies;
  std::map<pid_t, std::vector<uint32_t>> released;
  static Registry& The() {
    static Registry* r = new Registry;
    return *r;
  }
};

HRESULT Disconnected() { return CO_E_OBJNOTCONNECTED; }

}  // namespace

com::ComPtr<RemoteAccessible> RemoteAccessible::For(pid_t pid, uint32_t objectId, HWND channel,
                                                    const RemoteProps& props, uint64_t generation) {
  Registry& r = Registry::The();
  com::ComPtr<RemoteAccessible> proxy;
  {
    std::lock_guard<std::recursive_mutex> lock(r.mutex);
    auto it = r.proxies.find({pid, objectId});
    if (it != r.proxies.end()) {
      proxy = it->second;
    } else {
      proxy = com::Make<RemoteAccessible>(pid, objectId, channel);
      if (!proxy) return nullptr;
      r.proxies[{pid, objectId}] = proxy.Get();
      // The owner handed the number out again before it heard that an earlier proxy let go: keep it.
      auto pending = r.released.find(pid);
      if (pending != r.released.end()) {
        auto& ids = pending->second;
        ids.erase(std::remove(ids.begin(), ids.end(), objectId), ids.end());
      }
    }
  }
  proxy->Hold(CHILDID_SELF, props, generation);
  return proxy;
}

RemoteAccessible::RemoteAccessible(pid_t pid, uint32_t objectId, HWND channel)
    : pid_(pid), objectId_(objectId), channel_(channel) {}

RemoteAccessible::~RemoteAccessible() {
  Registry& r = Registry::The();
  std::lock_guard<std::recursive_mutex> lock(r.mutex);
  auto it = r.proxies.find({pid_, objectId_});
  if (it != r.proxies.end() && it->second == this) r.proxies.erase(it);
  auto& list = r.released[pid_];
  if (list.size() < 100000) list.push_back(objectId_);  // told with the next call to that process
}

ULONG RemoteAccessible::Release() {
  std::lock_guard<std::recursive_mutex> lock(Registry::The().mutex);
  return Implements::Release();
}

HWND RemoteAccessible::SourceWindow() {
  std::lock_guard<std::mutex> lock(heldMutex_);
  auto it = held_.find(CHILDID_SELF);
  if (it != held_.end() && it->second.props.hwnd) {
    return reinterpret_cast<HWND>(static_cast<uintptr_t>(it->second.props.hwnd));
  }
  return channel_;
}

void RemoteAccessible::Hold(LONG child, const RemoteProps& props, uint64_t generation) {
  std::lock_guard<std::mutex> lock(heldMutex_);
  Held& h = held_[child];
  h.generation = generation;
  h.props = props;
  if (child == CHILDID_SELF && props.hwnd) {
    // Calls go through the object's own window when it has one of the owner's.
    DWORD owner = 0;
    HWND own = reinterpret_cast<HWND>(static_cast<uintptr_t>(props.hwnd));
    if (own != channel_ && GetWindowThreadProcessId(own, &owner) && static_cast<pid_t>(owner) == pid_) {
      channel_ = own;
    }
  }
}

HRESULT RemoteAccessible::Call(RemoteOp op, LONG child, const Writer& args, std::vector<uint8_t>* answer) {
  Writer w;
  std::vector<uint32_t> released;
  {
    Registry& r = Registry::The();
    std::lock_guard<std::recursive_mutex> lock(r.mutex);
    auto it = r.released.find(pid_);
    if (it != r.released.end()) {
      released.swap(it->second);
      r.released.erase(it);
    }
  }
  w.U32(static_cast<uint32_t>(released.size()));
  for (uint32_t id : released) w.U32(id);
  w.U8(static_cast<uint8_t>(op));
  w.U32(objectId_);
  w.I32(child);
  w.bytes.insert(w.bytes.end(), args.bytes.begin(), args.bytes.end());
  std::vector<uint8_t> reply;
  HWND channel;
  {
    std::lock_guard<std::mutex> lock(heldMutex_);
    channel = channel_;
  }
  if (!win::user::CallRemoteService(channel, win::user::RemoteServiceId::kAccessible, w.bytes, kRemoteCallLimitMs,
                                    &reply)) {
    return Disconnected();
  }
  Reader in(reply.data(), reply.size());
  const HRESULT status = in.I32();
  if (!in.ok) return Disconnected();
  if (FAILED(status)) return status;
  answer->assign(reply.begin() + sizeof(int32_t), reply.end());
  return S_OK;
}

HRESULT RemoteAccessible::Props(LONG child, RemoteProps* out) {
  {
    std::lock_guard<std::mutex> lock(heldMutex_);
    auto it = held_.find(child);
    if (it != held_.end() && it->second.generation == win::user::WinEventGeneration()) {
      *out = it->second.props;
      return S_OK;
    }
  }
  const uint64_t generation = win::user::WinEventGeneration();
  std::vector<uint8_t> answer;
  HRESULT hr = Call(RemoteOp::kProperties, child, Writer(), &answer);
  if (FAILED(hr)) return hr;
  Reader in(answer.data(), answer.size());
  RemoteProps props = in.Props();
  if (!in.ok) return Disconnected();
  Hold(child, props, generation);
  *out = std::move(props);
  return S_OK;
}

bool RemoteAccessible::ToVariant(const RemoteResult& r, VARIANT* out, uint64_t generation) {
  VariantInit(out);
  if (r.kind == RemoteResult::kChildId) {
    if (r.childId != CHILDID_SELF) Hold(r.childId, r.props, generation);
    out->vt = VT_I4;
    out->lVal = r.childId;
    return true;
  }
  if (r.kind != RemoteResult::kObject) return false;
  HWND channel;
  {
    std::lock_guard<std::mutex> lock(heldMutex_);
    channel = channel_;
  }
  auto proxy = For(pid_, r.objectId, channel, r.props, generation);
  if (!proxy) return false;
  out->vt = VT_DISPATCH;
  out->pdispVal = static_cast<IAccessible*>(proxy.Detach());
  return true;
}

HRESULT RemoteAccessible::ResultCall(RemoteOp op, LONG child, const Writer& args, VARIANT* out) {
  VariantInit(out);
  const uint64_t generation = win::user::WinEventGeneration();
  std::vector<uint8_t> answer;
  HRESULT hr = Call(op, child, args, &answer);
  if (FAILED(hr)) return hr;
  Reader in(answer.data(), answer.size());
  RemoteResult r = in.Result();
  if (!in.ok) return Disconnected();
  ToVariant(r, out, generation);
  return r.hr;
}

HRESULT RemoteAccessible::Children(LONG start, LONG count, VARIANT* out, LONG* obtained) {
  if (start == 0) {
    if (TakeHeldChildren(count, out, obtained)) return S_OK;
    return Subtree(count, out, obtained);
  }
  Writer args;
  args.I32(count);
  const uint64_t generation = win::user::WinEventGeneration();
  std::vector<uint8_t> answer;
  HRESULT hr = Call(RemoteOp::kChildren, start, args, &answer);
  if (FAILED(hr)) return hr;
  Reader in(answer.data(), answer.size());
  const uint32_t n = in.U32();
  LONG got = 0;
  for (uint32_t i = 0; i < n && in.ok && got < count; ++i) {
    RemoteResult r = in.Result();
    if (!in.ok) break;
    if (ToVariant(r, &out[got], generation)) ++got;
  }
  if (!in.ok) {
    for (LONG i = 0; i < got; ++i) VariantClear(&out[i]);
    return Disconnected();
  }
  *obtained = got;
  return got == count ? S_OK : S_FALSE;
}

bool RemoteAccessible::HoldsChildren() {
  std::lock_guard<std::mutex> lock(heldMutex_);
  return !heldChildren_.empty();
}

bool RemoteAccessible::TakeHeldChildren(LONG count, VARIANT* out, LONG* obtained) {
  std::vector<HeldChild> kids;  // let go of outside the lock
  {
    std::lock_guard<std::mutex> lock(heldMutex_);
    if (heldChildren_.empty()) return false;
    if (heldChildrenGeneration_ != win::user::WinEventGeneration()) {
      kids.swap(heldChildren_);
      return false;
    }
    if (count > static_cast<LONG>(heldChildren_.size())) return false;
    kids.swap(heldChildren_);
  }
  for (LONG i = 0; i < count; ++i) {
    const HeldChild& k = kids[static_cast<size_t>(i)];
    VariantInit(&out[i]);
    if (k.object) {
      out[i].vt = VT_DISPATCH;
      out[i].pdispVal = static_cast<IAccessible*>(com::ComPtr<RemoteAccessible>(k.object).Detach());
    } else {
      out[i].vt = VT_I4;
      out[i].lVal = k.childId;
    }
  }
  *obtained = count;
  return true;
}

HRESULT RemoteAccessible::Subtree(LONG count, VARIANT* out, LONG* obtained) {
  Writer args;
  args.I32(count);
  const uint64_t generation = win::user::WinEventGeneration();
  std::vector<uint8_t> answer;
  HRESULT hr = Call(RemoteOp::kSubtree, CHILDID_SELF, args, &answer);
  if (FAILED(hr)) return hr;
  struct List {
    uint32_t id = 0;
    std::vector<RemoteResult> results;
  };
  std::vector<List> lists;
  std::map<uint32_t, size_t> order;  // object -> the index of its list
  Reader in(answer.data(), answer.size());
  const uint32_t listCount = in.U32();
  for (uint32_t l = 0; l < listCount && in.ok; ++l) {
    List list;
    list.id = in.U32();
    const uint32_t n = in.U32();
    for (uint32_t i = 0; i < n && in.ok; ++i) list.results.push_back(in.Result());
    if (in.ok && order.emplace(list.id, lists.size()).second) lists.push_back(std::move(list));
  }
  if (!in.ok || lists.empty() || lists[0].id != objectId_) return Disconnected();

  // The proxies of every object named, primed with their properties.
  HWND channel;
  {
    std::lock_guard<std::mutex> lock(heldMutex_);
    channel = channel_;
  }
  std::map<uint32_t, com::ComPtr<RemoteAccessible>> proxies{{objectId_, com::ComPtr<RemoteAccessible>(this)}};
  for (const RemoteResult& r : lists[0].results) {
    if (r.kind != RemoteResult::kObject) continue;
    if (auto proxy = For(pid_, r.objectId, channel, r.props, generation)) proxies[r.objectId] = proxy;
  }
  for (size_t l = 1; l < lists.size(); ++l) {
    // A list follows the list that names its object; one that follows none is not held.
    auto parent = proxies.find(lists[l].id);
    if (parent == proxies.end()) continue;
    // A list is held only when each object in it gets its own list later in this answer or holds none: held
    // lists then never lead back to an object that holds them, whatever the shape of the tree.
    std::vector<HeldChild> kids;
    bool holdable = true;
    for (const RemoteResult& r : lists[l].results) {
      if (r.kind == RemoteResult::kChildId) {
        if (r.childId != CHILDID_SELF) parent->second->Hold(r.childId, r.props, generation);
        kids.push_back({r.childId, nullptr});
      } else if (r.kind == RemoteResult::kObject) {
        auto proxy = For(pid_, r.objectId, channel, r.props, generation);
        if (!proxy) {
          holdable = false;
          continue;
        }
        proxies[r.objectId] = proxy;
        auto later = order.find(r.objectId);
        if (proxy.Get() == parent->second.Get() ||
            (later != order.end() ? later->second <= l : proxy->HoldsChildren())) {
          holdable = false;
        }
        kids.push_back({0, proxy});
      }
    }
    if (!holdable) continue;
    RemoteAccessible* holder = parent->second.Get();
    std::vector<HeldChild> old;
    {
      std::lock_guard<std::mutex> lock(holder->heldMutex_);
      old.swap(holder->heldChildren_);
      holder->heldChildren_ = std::move(kids);
      holder->heldChildrenGeneration_ = generation;
    }
  }

  // This object's own children, as Children answers them.
  LONG got = 0;
  for (const RemoteResult& r : lists[0].results) {
    if (got >= count) break;
    if (ToVariant(r, &out[got], generation)) ++got;
  }
  *obtained = got;
  return got == count ? S_OK : S_FALSE;
}

HRESULT RemoteAccessible::GetTypeInfoCount(UINT* count) {
  if (!count) return E_POINTER;
  *count = 0;
  return S_OK;
}
HRESULT RemoteAccessible::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
  if (info) *info = nullptr;
  return E_NOTIMPL;
}
HRESULT RemoteAccessible::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) { return E_NOTIMPL; }
HRESULT RemoteAccessible::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) {
  return DISP_E_MEMBERNOTFOUND;
}

HRESULT RemoteAccessible::get_accParent(IDispatch** parent) {
  if (!parent) return E_POINTER;
  *parent = nullptr;
  com::ComVariant v;
  HRESULT hr = ResultCall(RemoteOp::kParent, CHILDID_SELF, Writer(), &v);
  if (v.vt == VT_DISPATCH) {
    *parent = v.pdispVal;
    v.pdispVal->AddRef();
  }
  return hr;
}

HRESULT RemoteAccessible::get_accChildCount(long* count) {
  if (!count) return E_POINTER;
  *count = 0;
  RemoteProps held;
  const RemoteProps* p = &held;
  HRESULT hr = Props(CHILDID_SELF, &held);
  if (FAILED(hr)) return hr;
  *count = p->childCount;
  return p->childCountHr;
}

HRESULT RemoteAccessible::get_accChild(VARIANT child, IDispatch** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  LONG id;
  if (!ReadChild(child, &id)) return E_INVALIDARG;
  com::ComVariant v;
  HRESULT hr = ResultCall(RemoteOp::kChild, id, Writer(), &v);
  if (v.vt == VT_DISPATCH) {
    *out = v.pdispVal;
    v.pdispVal->AddRef();
    return hr;
  }
  return FAILED(hr) ? hr : S_FALSE;
}

HRESULT RemoteAccessible::TextOf(VARIANT child, RemoteText RemoteProps::*field, BSTR* out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  LONG id;
  if (!ReadChild(child, &id)) return E_INVALIDARG;
  RemoteProps held;
  const RemoteProps* p = &held;
  HRESULT hr = Props(id, &held);
  if (FAILED(hr)) return hr;
  const RemoteText& t = p->*field;
  if (t.present) {
    HRESULT copy = ReturnText(t.text, out);
    if (FAILED(copy)) return copy;
  }
  return t.hr;
}

HRESULT RemoteAccessible::get_accName(VARIANT child, BSTR* out) { return TextOf(child, &RemoteProps::name, out); }
HRESULT RemoteAccessible::get_accValue(VARIANT child, BSTR* out) { return TextOf(child, &RemoteProps::value, out); }
HRESULT RemoteAccessible::get_accDescription(VARIANT child, BSTR* out) {
  return TextOf(child, &RemoteProps::description, out);
}
HRESULT RemoteAccessible::get_accHelp(VARIANT child, BSTR* out) { return TextOf(child, &RemoteProps::help, out); }
HRESULT RemoteAccessible::get_accKeyboardShortcut(VARIANT child, BSTR* out) {
  return TextOf(child, &RemoteProps::shortcut, out);
}
HRESULT RemoteAccessible::get_accDefaultAction(VARIANT child, BSTR* out) {
  return TextOf(child, &RemoteProps::defaultAction, out);
}

HRESULT RemoteAccessible::get_accRole(VARIANT child, VARIANT* out) {
  if (!out) return E_POINTER;
  VariantInit(out);
  LONG id;
  if (!ReadChild(child, &id)) return E_INVALIDARG;
  RemoteProps held;
  const RemoteProps* p = &held;
  HRESULT hr = Props(id, &held);
  if (FAILED(hr)) return hr;
  if (FAILED(p->roleHr)) return p->roleHr;
  if (p->roleIsText) {
    out->vt = VT_BSTR;
    out->bstrVal = SysAllocStringLen(p->roleText.data(), static_cast<UINT>(p->roleText.size()));
    if (!out->bstrVal) return VariantInit(out), E_OUTOFMEMORY;
  } else {
    out->vt = VT_I4;
    out->lVal = p->role;
  }
  return p->roleHr;
}

HRESULT RemoteAccessible::get_accState(VARIANT child, VARIANT* out) {
  if (!out) return E_POINTER;
  VariantInit(out);
  LONG id;
  if (!ReadChild(child, &id)) return E_INVALIDARG;
  RemoteProps held;
  const RemoteProps* p = &held;
  HRESULT hr = Props(id, &held);
  if (FAILED(hr)) return hr;
  if (SUCCEEDED(p->stateHr)) {
    out->vt = VT_I4;
    out->lVal = p->state;
  }
  return p->stateHr;
}

HRESULT RemoteAccessible::get_accHelpTopic(BSTR* file, VARIANT, long* topic) {
  if (file) *file = nullptr;
  if (topic) *topic = 0;
  return S_FALSE;
}

HRESULT RemoteAccessible::get_accFocus(VARIANT* out) {
  if (!out) return E_POINTER;
  return ResultCall(RemoteOp::kFocus, CHILDID_SELF, Writer(), out);
}

HRESULT RemoteAccessible::get_accSelection(VARIANT* out) {
  if (!out) return E_POINTER;
  return ResultCall(RemoteOp::kSelection, CHILDID_SELF, Writer(), out);
}

HRESULT RemoteAccessible::accSelect(long flags, VARIANT child) {
  LONG id;
  if (!ReadChild(child, &id)) return E_INVALIDARG;
  Writer args;
  args.I32(static_cast<int32_t>(flags));
  std::vector<uint8_t> answer;
  HRESULT hr = Call(RemoteOp::kSelect, id, args, &answer);
  if (FAILED(hr)) return hr;
  Reader in(answer.data(), answer.size());
  const HRESULT result = in.I32();
  return in.ok ? result : Disconnected();
}

HRESULT RemoteAccessible::accDoDefaultAction(VARIANT child) {
  LONG id;
  if (!ReadChild(child, &id)) return E_INVALIDARG;
  std::vector<uint8_t> answer;
  HRESULT hr = Call(RemoteOp::kDefaultAction, id, Writer(), &answer);
  if (FAILED(hr)) return hr;
  Reader in(answer.data(), answer.size());
  const HRESULT result = in.I32();
  return in.ok ? result : Disconnected();
}

HRESULT RemoteAccessible::accLocation(long* x, long* y, long* w, long* h, VARIANT child) {
  if (!x || !y || !w || !h) return E_POINTER;
  *x = *y = *w = *h = 0;
  LONG id;
  if (!ReadChild(child, &id)) return E_INVALIDARG;
  RemoteProps held;
  const RemoteProps* p = &held;
  HRESULT hr = Props(id, &held);
  if (FAILED(hr)) return hr;
  if (SUCCEEDED(p->locationHr)) {
    *x = p->x;
    *y = p->y;
    *w = p->width;
    *h = p->height;
  }
  return p->locationHr;
}

HRESULT RemoteAccessible::accNavigate(long dir, VARIANT start, VARIANT* out) {
  if (!out) return E_POINTER;
  LONG id;
  if (!ReadChild(start, &id)) return VariantInit(out), E_INVALIDARG;
  Writer args;
  args.I32(static_cast<int32_t>(dir));
  return ResultCall(RemoteOp::kNavigate, id, args, out);
}

HRESULT RemoteAccessible::accHitTest(long x, long y, VARIANT* out) {
  if (!out) return E_POINTER;
  Writer args;
  args.I32(static_cast<int32_t>(x));
  args.I32(static_cast<int32_t>(y));
  return ResultCall(RemoteOp::kHitTest, CHILDID_SELF, args, out);
}

HRESULT RemoteAccessible::put_accName(VARIANT, BSTR) { return E_NOTIMPL; }
HRESULT RemoteAccessible::put_accValue(VARIANT, BSTR) { return E_NOTIMPL; }

HRESULT RemoteObjectFromWindow(HWND hwnd, LONG idObject, REFIID riid, void** out) {
  *out = nullptr;
  DWORD pid = 0;
  if (!GetWindowThreadProcessId(hwnd, &pid) || !pid) return E_INVALIDARG;
  Writer w;
  w.U32(0);  // nothing released
  w.U8(static_cast<uint8_t>(RemoteOp::kFromWindow));
  w.U32(0);
  w.I32(idObject);
  const uint64_t generation = win::user::WinEventGeneration();
  std::vector<uint8_t> reply;
  if (!win::user::CallRemoteService(hwnd, win::user::RemoteServiceId::kAccessible, w.bytes, kRemoteCallLimitMs,
                                    &reply)) {
    return Disconnected();
  }
  Reader in(reply.data(), reply.size());
  const HRESULT status = in.I32();
  RemoteResult r = in.Result();
  if (!in.ok) return Disconnected();
  if (FAILED(status)) return status;
  if (FAILED(r.hr)) return r.hr;
  if (r.kind != RemoteResult::kObject) return E_FAIL;
  auto proxy = RemoteAccessible::For(static_cast<pid_t>(pid), r.objectId, hwnd, r.props, generation);
  if (!proxy) return E_OUTOFMEMORY;
  return static_cast<IAccessible*>(proxy.Get())->QueryInterface(riid, out);
}

HRESULT RemoteChildren(IAccessible* container, LONG start, LONG count, VARIANT* out, LONG* obtained) {
  auto* proxy = dynamic_cast<RemoteAccessible*>(container);
  if (!proxy) return E_NOINTERFACE;
  return proxy->Children(start, count, out, obtained);
}

}  // namespace zelora::msaa
