#include "dax/com/BrowserEventSink.h"

#include "dax/com/Collector.h"
#include "dax/com/DocCompleteWorkItem.h"
#include "dax/document/ZelDom.h"
#include "dax/model/DomException.h"
#include "win/user.h"

using zelora::com::ComBstr;
using zelora::com::ComPtr;
using zelora::com::ComVariant;

namespace {

constexpr char kPageWindowClass[] = "Internet Explorer_Server";
constexpr int kMaxDepth = 64;  // how far a search climbs, and how deep frames are followed

VARIANT Self() {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_I4;
  v.lVal = CHILDID_SELF;
  return v;
}

bool IsPageWindow(HWND window) {
  char name[29] = {};
  return window && GetClassNameA(window, name, sizeof name) > 0 && std::string_view(name) == kPageWindowClass;
}

// A text that stands for an address: not empty and holding ":".
bool IsAddressLike(const ComBstr& text) { return text.View().find(u':') != std::u16string_view::npos; }

// The argument `index` counted from the first (DISPPARAMS holds them last first), or null.
const VARIANT* Argument(const DISPPARAMS* params, UINT index) {
  if (!params || index >= params->cArgs) return nullptr;
  const VARIANT* v = &params->rgvarg[params->cArgs - 1 - index];
  if (v->vt == (VT_VARIANT | VT_BYREF) && v->pvarVal) v = v->pvarVal;
  return v;
}

}  // namespace

// The object advised on the control's DWebBrowserEvents2.
class CBrowserEventSink::Dispatch : public zelora::com::Implements<IDispatch> {
 public:
  explicit Dispatch(CBrowserEventSink* sink) : sink_(sink) {}

  HRESULT Advise(IWebBrowser2* browser) {
    ComPtr<IConnectionPointContainer> container;
    if (FAILED(browser->QueryInterface(IID_IConnectionPointContainer, container.OutVoid())) || !container)
      return E_FAIL;
    if (FAILED(container->FindConnectionPoint(DIID_DWebBrowserEvents2, point_.Out())) || !point_) return E_FAIL;
    if (FAILED(point_->Advise(static_cast<IDispatch*>(this), &cookie_))) {
      point_ = nullptr;
      return E_FAIL;
    }
    return S_OK;
  }
  void Disconnect() {
    sink_ = nullptr;
    if (point_) point_->Unadvise(cookie_);
    point_ = nullptr;
    cookie_ = 0;
  }

  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    if (count) *count = 0;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) override {
    if (info) *info = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                                   UINT*) override {
    if (result) VariantInit(result);
    if (!sink_) return S_OK;
    // The sink and the browser object stay for the call, whatever the host does inside it.
    ListenerHold hold(sink_);
    if (id == DISPID_DOCUMENTCOMPLETE) {
      const VARIANT* browser = Argument(params, 0);
      if (browser && browser->vt == VT_DISPATCH) hold.sink->OnDocumentComplete(browser->pdispVal);
    } else if (id == DISPID_WINDOWCLOSING) {
      hold.sink->OnWindowClosing();
    } else if (id >= DISPID_WINDOWSETLEFT && id <= DISPID_WINDOWSETHEIGHT) {
      const VARIANT* value = Argument(params, 0);
      if (value && value->vt == VT_I4) hold.sink->OnWindowSet(id, value->lVal);
    }
    return S_OK;
  }

 protected:
  HRESULT QueryExtraInterface(REFIID iid, void** ppv) override {
    *ppv = nullptr;
    if (iid != DIID_DWebBrowserEvents2) return E_NOINTERFACE;
    AddRef();
    *ppv = static_cast<IDispatch*>(this);
    return S_OK;
  }

 private:
  struct ListenerHold {
    explicit ListenerHold(CBrowserEventSink* s) : sink(s), owner(s->core_ ? s->core_->GetOwner() : nullptr) {
      sink->AddRef();
    }
    ~ListenerHold() { sink->Release(); }
    ListenerHold(const ListenerHold&) = delete;
    ListenerHold& operator=(const ListenerHold&) = delete;
    CBrowserEventSink* sink;
    ComPtr<IDaxBrowser> owner;
  };

  CBrowserEventSink* sink_;
  ComPtr<IConnectionPoint> point_;
  DWORD cookie_ = 0;
  CDaxModuleLock moduleLock_;
};

CBrowserEventSink::CBrowserEventSink(IWebBrowser2* browser, CCollector* core) : core_(core), browser_(browser) {
  CBrowserWindowWatcher::The().AddListener(this);
  dispatch_ = zelora::com::Make<Dispatch>(this);
  if (dispatch_ && browser_ && FAILED(dispatch_->Advise(browser_.Get()))) dispatch_->Disconnect();
}

CBrowserEventSink::~CBrowserEventSink() = default;

void CBrowserEventSink::Disconnect() {
  CBrowserWindowWatcher::The().RemoveListener(this);
  if (dispatch_) dispatch_->Disconnect();
  dispatch_ = nullptr;
  DropWindowSinks();
  trackedBody_ = nullptr;
  core_ = nullptr;
}

void CBrowserEventSink::DropWindowSinks() {
  // Deleted outside the list: a sink's destructor must not find itself half removed.
  std::vector<PageEventSinkPtr> sinks;
  sinks.swap(windowSinks_);
  sinks.clear();
}

void CBrowserEventSink::QueueDocumentComplete() {
  if (pageComplete_ || !core_) return;
  pageComplete_ = true;
  core_->QueueWorkItem(new CDocCompleteWorkItem(this));
}

void CBrowserEventSink::CompleteDocument() {
  trackedBody_ = nullptr;
  pageComplete_ = true;
  NewDocument(CDaxString(), /*raise=*/true);
}

bool CBrowserEventSink::GetServerWindow(HWND* window) {
  *window = nullptr;
  if (!windowKnown_ && browser_) {
    ComPtr<IDispatch> document;
    ComPtr<IServiceProvider> services;
    ComPtr<IAccessible> accessible;
    HWND found = nullptr;
    if (SUCCEEDED(browser_->get_Document(document.Out())) && document &&
        SUCCEEDED(document->QueryInterface(IID_IServiceProvider, services.OutVoid())) && services &&
        SUCCEEDED(services->QueryService(IID_IAccessible, IID_IAccessible, accessible.OutVoid())) && accessible &&
        SUCCEEDED(WindowFromAccessibleObject(accessible.Get(), &found)) && found) {
      pageWindow_ = found;
      windowKnown_ = true;
    }
  }
  if (windowKnown_) *window = pageWindow_;
  return windowKnown_;
}

void CBrowserEventSink::OnWinEvent(DWORD event, IAccessible* accessible, const VARIANT&) {
  if (!core_ || !accessible) return;
  ComPtr<IDaxBrowser> owner(core_->GetOwner());  // the browser object stays for the call
  if (event == EVENT_OBJECT_DESTROY)
    OnObjectDestroyed(accessible);
  else if (event == EVENT_OBJECT_CREATE && !pageComplete_)
    OnPageAccessible(accessible, /*completed=*/false, /*topLoaded=*/false);
}

void CBrowserEventSink::OnDocumentComplete(IDispatch* browser) {
  if (!core_ || !browser) return;
  ComPtr<IWebBrowser2> control;
  ComPtr<IDispatch> dispatch;
  ComPtr<IHTMLDocument2> document;
  ComPtr<IHTMLElement> body;
  ComPtr<IServiceProvider> services;
  ComPtr<IAccessible> accessible;
  if (FAILED(browser->QueryInterface(IID_IWebBrowser2, control.OutVoid())) || !control ||
      FAILED(control->get_Document(dispatch.Out())) || !dispatch ||
      FAILED(dispatch->QueryInterface(IID_IHTMLDocument2, document.OutVoid())) || !document ||
      FAILED(document->get_body(body.Out())) || !body ||
      FAILED(body->QueryInterface(IID_IServiceProvider, services.OutVoid())) || !services ||
      FAILED(services->QueryService(IID_IAccessible, IID_IAccessible, accessible.OutVoid())) || !accessible)
    return;
  ComPtr<IUnknown> completedOne, top;
  control->QueryInterface(IID_IUnknown, completedOne.OutVoid());
  if (browser_) browser_->QueryInterface(IID_IUnknown, top.OutVoid());
  OnPageAccessible(accessible.Get(), /*completed=*/true, /*topLoaded=*/completedOne && completedOne.Get() == top.Get());
  if (core_) core_->ApplyMetaRefresh(/*afterLoad=*/true);
}

void CBrowserEventSink::OnWindowClosing() {
  if (core_) core_->FireWindowClosing();
}

void CBrowserEventSink::OnWindowSet(DISPID id, long value) {
  if (id == DISPID_WINDOWSETLEFT) windowLeft_ = value;
  if (id == DISPID_WINDOWSETTOP) windowTop_ = value;
  // The control reports a new rectangle of its window as left, top, width and height, in that order: a page
  // script moved or sized it, and the host hears where the window is to be.
  if (id == DISPID_WINDOWSETHEIGHT && core_) core_->FireMoveWindow(windowLeft_, windowTop_);
}

HRESULT CBrowserEventSink::FindPagePane(IAccessible* accessible, ComPtr<IAccessible>* pane) {
  *pane = nullptr;
  ComPtr<IAccessible> at(accessible);
  for (int depth = 0; depth < kMaxDepth; ++depth) {
    ComPtr<IDispatch> up;
    if (FAILED(at->get_accParent(up.Out())) || !up) return S_OK;
    ComPtr<IAccessible> parent;
    if (FAILED(up->QueryInterface(IID_IAccessible, parent.OutVoid())) || !parent) return E_FAIL;
    HWND window = nullptr;
    if (FAILED(WindowFromAccessibleObject(parent.Get(), &window)) || !IsPageWindow(window)) return S_OK;
    ComVariant role;
    if (FAILED(parent->get_accRole(Self(), role.Out())) || role.vt != VT_I4) return S_OK;
    if (role.lVal == ROLE_SYSTEM_PANE) {
      *pane = parent;
      return S_OK;
    }
    at = parent;
  }
  return S_OK;
}

ComPtr<IUnknown> CBrowserEventSink::GetPageBodyIdentity(IAccessible* pane) {
  ComPtr<IHTMLElement> body;
  ComPtr<IServiceProvider> services;
  if (SUCCEEDED(pane->QueryInterface(IID_IServiceProvider, services.OutVoid())) && services)
    services->QueryService(IID_IHTMLElement, IID_IHTMLElement, body.OutVoid());
  if (!body) {
    ComPtr<IHTMLWindow2> window;
    ComPtr<IHTMLDocument2> document;
    if (FAILED(pane->QueryInterface(IID_IHTMLWindow2, window.OutVoid())) || !window ||
        FAILED(window->get_document(document.Out())) || !document || FAILED(document->get_body(body.Out())))
      return nullptr;
  }
  ComPtr<IUnknown> identity;
  if (body) body->QueryInterface(IID_IUnknown, identity.OutVoid());
  return identity;
}

bool CBrowserEventSink::IsAwaitedPage(IAccessible* pane, IUnknown* identity) {
  if (!trackedBody_ || trackedBody_.Get() == identity) return true;
  ComPtr<IAccessible> at(pane);
  for (int depth = 0; at && depth < kMaxDepth; ++depth) {
    ComPtr<IAccessible> outer;
    if (FAILED(FindPagePane(at.Get(), &outer)) || !outer) return false;
    if (GetPageBodyIdentity(outer.Get()).Get() == trackedBody_.Get()) return true;
    at = outer;
  }
  return false;
}

void CBrowserEventSink::OnPageAccessible(IAccessible* accessible, bool completed, bool topLoaded) {
  ComPtr<IAccessible> pane;
  if (FAILED(FindPagePane(accessible, &pane))) return;
  ComPtr<IUnknown> identity;
  if (pane && !(identity = GetPageBodyIdentity(pane.Get()))) return;
  if (!IsAwaitedPage(pane.Get(), identity.Get())) return;
  const CCollector::Shown shown = core_->CompareWithDiscovered();
  if (!completed && IsLoading() && shown != CCollector::Shown::kSame) {
    // A page still loading is built once its load completes (or stops): once its frames are there, and once its
    // load has run the page's script, whose handlers may write what is read first.
    return;
  }
  pageComplete_ = true;
  trackedBody_ = nullptr;
  // The page was built when its pane appeared; its DocumentComplete (or a frame's, when no frame changed) is the
  // same load, and building it again would only repeat it to the host.
  if (shown == CCollector::Shown::kSame) return;
  // A frame that the page's script put in once it was shown is read where it stands: the page is not built
  // again, and the reading goes on where it was.
  if (shown == CCollector::Shown::kSameTop && core_->AddArrivedDocuments()) {
    DropWindowSinks();
    AttachWindowSinks(browser_.Get(), 0);
    return;
  }
  // The sinks of the page shown before are replaced, so that no window is heard twice.
  DropWindowSinks();
  AttachWindowSinks(browser_.Get(), 0);
  NewDocument(CDaxString(), /*raise=*/true, /*afterLoad=*/topLoaded);
}

bool CBrowserEventSink::IsLoading() const {
  VARIANT_BOOL busy = VARIANT_FALSE;
  return browser_ && SUCCEEDED(browser_->get_Busy(&busy)) && busy == VARIANT_TRUE;
}

void CBrowserEventSink::OnObjectDestroyed(IAccessible* accessible) {
  // Only a pane that stood for an address ends the page (a clock "10:30" leaving it does not).
  ComVariant role;
  if (FAILED(accessible->get_accRole(Self(), role.Out())) || role.vt != VT_I4 || role.lVal != ROLE_SYSTEM_PANE) return;
  ComBstr name, value;
  accessible->get_accName(Self(), name.Out());
  accessible->get_accValue(Self(), value.Out());
  if (!IsAddressLike(name) && !IsAddressLike(value)) return;
  ComPtr<IAccessible> pane;
  if (SUCCEEDED(FindPagePane(accessible, &pane))) {
    if (!pane) {
      trackedBody_ = nullptr;
    } else if (pageComplete_) {
      ComPtr<IUnknown> identity = GetPageBodyIdentity(pane.Get());
      if (!identity) return;
      trackedBody_ = identity;
    }
  }
  DropWindowSinks();
  pageComplete_ = false;
}

void CBrowserEventSink::AttachWindowSinks(IWebBrowser2* browser, int depth) {
  if (!browser || !core_ || depth > kMaxDepth) return;
  if (IPageEventSink* sink = core_->ConnectWindowEvents(browser)) windowSinks_.emplace_back(sink);
  ComPtr<IDispatch> document;
  ComPtr<IOleContainer> container;
  ComPtr<IEnumUnknown> objects;
  if (FAILED(browser->get_Document(document.Out())) || !document ||
      FAILED(document->QueryInterface(IID_IOleContainer, container.OutVoid())) || !container ||
      FAILED(container->EnumObjects(OLECONTF_EMBEDDINGS, objects.Out())) || !objects)
    return;
  for (;;) {
    ComPtr<IUnknown> object;
    ULONG fetched = 0;
    if (objects->Next(1, object.Out(), &fetched) != S_OK || fetched != 1) break;
    ComPtr<IWebBrowser2> frame;
    if (object && SUCCEEDED(object->QueryInterface(IID_IWebBrowser2, frame.OutVoid())) && frame)
      AttachWindowSinks(frame.Get(), depth + 1);
  }
}

void CBrowserEventSink::NewDocument(const CDaxString& given, bool raise, bool afterLoad) {
  if (!core_ || !browser_) return;
  CDaxString address = given;
  if (address.View().empty()) {
    ComBstr location;
    if (SUCCEEDED(browser_->get_LocationURL(location.Out()))) address = CDaxString(location.View());
  }
  ComPtr<IDispatch> dispatch;
  ComPtr<IHTMLDocument3> document;
  ComPtr<IHTMLElement> root;
  if (SUCCEEDED(browser_->get_Document(dispatch.Out())) && dispatch &&
      SUCCEEDED(dispatch->QueryInterface(IID_IHTMLDocument3, document.OutVoid())) && document &&
      SUCCEEDED(document->get_documentElement(root.Out())) && root)
    root->setAttribute(ComBstr(u"ORVZEL_LocationURL"), ComVariant(address.View()), 1);
  core_->DestroyDocuments();
  const long code = core_->CreateDocuments();
  if (!core_) return;
  if (code == 0) {
    // Built after the window's load, which the window sinks attached now did not hear: what the load adds to the
    // access keys is added at once.
    CZelDom* dom = nullptr;
    if (afterLoad && core_->GetCurrentDocument(dom) == 0 && dom) {
      try {
        dom->AssociateLabels();
      } catch (const CDomException&) {
        // The page keeps the access keys it had.
      }
    }
    core_->AddVisitedUrl(address);
    if (raise) core_->FireNewDocuments(address);
  } else if (raise) {
    core_->FireError(code);
  }
}
