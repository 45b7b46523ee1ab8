// Connection points: the source side (an object that raises events to advised sinks) and the client side
// (finding a source's connection point, advising a sink, and a ready-made dispatch sink).
//
// Source side:
//   class Browser : public Implements<Dispatch<IDaxBrowser, Lib>, ConnectionPointContainerImpl> {
//     Browser() { AddConnectionPoint(&events_); }
//     ConnectionPoint events_{this->Identity(), DIID_DDaxBrowserEvents};
//     ... events_.FireEvent(8, {ComVariant(url)}); ...
//   };
// - A connection point lives inside its container object and shares its lifetime: its AddRef/Release go to
//   the container (through the IUnknown given at construction), so a client's reference on a connection
//   point keeps the container alive, without a cycle.
// - Advise asks the sink for the connection's interface (CONNECT_E_CANNOTCONNECT when it has none), keeps that
//   pointer in the first empty place of the list (appending when there is none) and returns the place's
//   cookie (its position + 1). Unadvise empties the place without moving the others (CONNECT_E_NOCONNECTION
//   for a cookie that is not in use).
// - FireEvent raises a dispinterface event: it walks the list from the first place to the last, skipping
//   empty places and sinks advised after the walk began (even when such a sink took a place emptied during
//   the walk); each sink gets its own copies of the arguments (a string argument that cannot be copied becomes
//   VT_ERROR with E_OUTOFMEMORY) and is called with DISPATCH_METHOD, IID_NULL and LOCALE_USER_DEFAULT, holding
//   a reference while it runs. Failures of sinks are ignored. The result is the 32-bit value of the last
//   called sink's result (0 when there was none). Sinks may advise, unadvise or raise events while called.
#pragma once

#include <functional>
#include <initializer_list>
#include <vector>

#include "com/interfaces.h"
#include "com/object.h"
#include "com/ptr.h"
#include "zelora/export.h"

ZELORA_API_BEGIN

namespace zelora::com {

class ConnectionPoint final : public IConnectionPoint {
 public:
  // `owner` is the IUnknown of the container object that holds this connection point (not referenced).
  ConnectionPoint(IUnknown* owner, REFIID iid) : owner_(owner), iid_(iid) {}
  ConnectionPoint(const ConnectionPoint&) = delete;
  ConnectionPoint& operator=(const ConnectionPoint&) = delete;
  ~ConnectionPoint();

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** ppv) override;
  ULONG STDMETHODCALLTYPE AddRef() override { return owner_->AddRef(); }
  ULONG STDMETHODCALLTYPE Release() override { return owner_->Release(); }
  HRESULT STDMETHODCALLTYPE GetConnectionInterface(IID* iid) override;
  HRESULT STDMETHODCALLTYPE GetConnectionPointContainer(IConnectionPointContainer** out) override;
  HRESULT STDMETHODCALLTYPE Advise(IUnknown* sink, DWORD* cookie) override;
  HRESULT STDMETHODCALLTYPE Unadvise(DWORD cookie) override;
  HRESULT STDMETHODCALLTYPE EnumConnections(IEnumConnections** out) override;

  REFIID Iid() const { return iid_; }
  // The number of places (used and empty) and the number of advised sinks.
  size_t Places() const { return sinks_.size(); }
  size_t SinkCount() const;

  // Raises a dispinterface event; `args` are in parameter order (first parameter first).
  LONG FireEvent(DISPID id, std::initializer_list<ComVariant> args = {});
  LONG FireEvent(DISPID id, const VARIANT* args, UINT count);
  // Calls `f` with each advised sink (the pointer of the connection's interface, referenced during the call),
  // for outgoing interfaces that are not dispinterfaces.
  void ForEachSink(const std::function<void(IUnknown* sink)>& f);
  // Releases every sink (for a container that is shutting down).
  void UnadviseAll();

 private:
  IUnknown* owner_;
  IID iid_;
  std::vector<IUnknown*> sinks_;   // one reference each; null for an empty place
  std::vector<uint64_t> serials_;  // when each place was filled (Advise count)
  uint64_t advises_ = 0;
};

// Implements IConnectionPointContainer over the connection points a derived class registers.
class ConnectionPointContainerImpl : public IConnectionPointContainer {
 public:
  using ZeloraInterface = IConnectionPointContainer;
  HRESULT STDMETHODCALLTYPE FindConnectionPoint(REFIID iid, IConnectionPoint** out) override;
  HRESULT STDMETHODCALLTYPE EnumConnectionPoints(IEnumConnectionPoints** out) override;

 protected:
  void AddConnectionPoint(ConnectionPoint* point) { points_.push_back(point); }

 private:
  std::vector<ConnectionPoint*> points_;
};

// ---- Client side ---------------------------------------------------------------------------------------------

// Finds the connection point of `iid` on `source` and advises `sink`; *cookie receives the cookie.
HRESULT Advise(IUnknown* source, REFIID iid, IUnknown* sink, DWORD* cookie);
// Finds the connection point of `iid` on `source` and unadvises `cookie`.
HRESULT Unadvise(IUnknown* source, REFIID iid, DWORD cookie);

// One advised connection, unadvised when it goes (or on Disconnect).
class Connection {
 public:
  Connection() = default;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection() { Disconnect(); }
  HRESULT Connect(IUnknown* source, REFIID iid, IUnknown* sink);
  void Disconnect();
  bool IsConnected() const { return cookie_ != 0; }
  DWORD Cookie() const { return cookie_; }

 private:
  ComPtr<IConnectionPoint> point_;
  DWORD cookie_ = 0;
};

// A sink for a dispinterface: answers QueryInterface for the event interface with its IDispatch and hands
// every Invoke to a handler (GetTypeInfo and GetIDsOfNames are not served: events arrive by DISPID).
class DispatchSink : public Implements<IDispatch> {
 public:
  using Handler = std::function<HRESULT(DISPID id, DISPPARAMS* params, VARIANT* result)>;
  DispatchSink(REFIID eventIid, Handler handler) : eventIid_(eventIid), handler_(std::move(handler)) {}

  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** out) override;
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override;
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID riid, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                   EXCEPINFO*, UINT*) override;

 protected:
  HRESULT QueryExtraInterface(REFIID iid, void** ppv) override;

 private:
  IID eventIid_;
  Handler handler_;
};

}  // namespace zelora::com

ZELORA_API_END
