// A proxy for an object of another process: one per (process, object), answering from the properties it
// holds while the station's event generation has not moved, else asking the owner.
#pragma once

#include <map>
#include <mutex>
#include <sys/types.h>
#include <vector>

#include "msaa/objectbase.h"
#include "RemoteProtocol.h"

namespace zelora::msaa {

class RemoteAccessible : public com::Implements<IAccessible, IWindowSource> {
 public:
  // The proxy for object `objectId` of process `pid`, reached through `channel` (a window of that process);
  // `props`, answered to a request sent at event `generation`, primes what it holds.
  static com::ComPtr<RemoteAccessible> For(pid_t pid, uint32_t objectId, HWND channel, const RemoteProps& props,
                                          uint64_t generation);
  // Makes the object or simple element a result names (VT_DISPATCH or VT_I4 in *out); false for none.
  bool ToVariant(const RemoteResult& r, VARIANT* out, uint64_t generation);
  // Children with their properties in one call (AccessibleChildren).
  HRESULT Children(LONG start, LONG count, VARIANT* out, LONG* obtained);

  RemoteAccessible(pid_t pid, uint32_t objectId, HWND channel);
  ~RemoteAccessible() override;
  ULONG STDMETHODCALLTYPE Release() override;

  HWND SourceWindow() override;

  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) override;
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override;
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override;

  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override;
  HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override;
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** out) override;
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* out) override;
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* out) override;
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* out) override;
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* out) override;
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* out) override;
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* out) override;
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, long* topic) override;
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* out) override;
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* out) override;
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* out) override;
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* out) override;
  HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override;
  HRESULT STDMETHODCALLTYPE accLocation(long* x, long* y, long* w, long* h, VARIANT child) override;
  HRESULT STDMETHODCALLTYPE accNavigate(long dir, VARIANT start, VARIANT* out) override;
  HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* out) override;
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override;
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override;
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override;

 private:
  struct Held {
    uint64_t generation = 0;
    RemoteProps props;
  };
  // A child that a subtree answer brought: a simple element, or an object's proxy.
  struct HeldChild {
    LONG childId = 0;
    com::ComPtr<RemoteAccessible> object;
  };
  // Gives out the held children (once) when there are at least `count` and no event has come since.
  bool TakeHeldChildren(LONG count, VARIANT* out, LONG* obtained);
  bool HoldsChildren();
  // Asks for the children with the lists of those below them, holding the lists for the objects they name.
  HRESULT Subtree(LONG count, VARIANT* out, LONG* obtained);
  // Sends op for `child` (with the extra arguments already in `args`); the answer after its status.
  HRESULT Call(RemoteOp op, LONG child, const Writer& args, std::vector<uint8_t>* answer);
  // The properties of child (0: the object), held or fetched; failure when the owner cannot be asked.
  HRESULT Props(LONG child, RemoteProps* out);
  // Keeps props of child as answered to a request sent at event `generation` (read before sending it: an
  // event raised while the request was under way makes the answer stale).
  void Hold(LONG child, const RemoteProps& props, uint64_t generation);
  HRESULT TextOf(VARIANT child, RemoteText RemoteProps::*field, BSTR* out);
  HRESULT ResultCall(RemoteOp op, LONG child, const Writer& args, VARIANT* out);

  pid_t pid_;
  uint32_t objectId_;
  HWND channel_;
  std::mutex heldMutex_;
  std::map<LONG, Held> held_;
  std::vector<HeldChild> heldChildren_;
  uint64_t heldChildrenGeneration_ = 0;
};

}  // namespace zelora::msaa
