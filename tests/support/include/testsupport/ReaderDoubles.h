// Recording doubles of the page reader's surroundings: the component (IDaxBrowser), its document summary,
// line outputs, and the four ports of ReaderPorts.h. Each double records one line per call in `calls`, in
// the order made, and answers what its public fields say.
//
// One header for every reader test. Sections: A (the announcer, cursor and settings menu), B (the page reader
// and its event sink), C (jumps, frames, forms, favourites); add to your own section.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "browser/reader/ReaderPorts.h"
#include "win/display.h"
#include "com/bstr.h"
#include "com/object.h"
#include "dax/com/OrvDaxLib.h"
#include "speech_services/lines/LineList.h"
#include "speech_services/lines/LineListOutput.h"
#include "testsupport/StubBrowser.h"
#include "testsupport/FakePackets.h"

namespace zelora::test {

using Calls = std::vector<std::string>;

// ---- Section A ----

// A component whose every member answers E_NOTIMPL; doubles override what they need.
using StubReaderBrowser = StubBrowserOf<NoDispatch<IDaxBrowser>>;

inline std::string Narrow(BSTR s) { return s ? CString(s).Str() : std::string("(null)"); }

// The component as the cursor and the settings menu use it: records Abort, the position, the settings and
// the display switches; gives the summary it holds.
class FakeBrowser : public StubReaderBrowser {
 public:
  Calls calls;
  ComPtr<IDispatch> summary;      // what QuickSummary gives (null: E_FAIL)
  ComPtr<IDispatch> porNode;      // what GetPOR gives
  LONG porOffset = 0;
  HRESULT setPorResult = S_OK;

  STDMETHODIMP Abort() override {
    calls.push_back("abort");
    return S_OK;
  }
  STDMETHODIMP SetPOR(IDispatch* node, LONG offset) override {
    calls.push_back("setpor " + std::to_string(offset));
    (void)node;
    return setPorResult;
  }
  STDMETHODIMP GetPOR(IDispatch** node, LONG* offset) override {
    calls.push_back("getpor");
    if (!node || !offset) return E_POINTER;
    *offset = porOffset;
    return porNode.CopyTo(node);
  }
  STDMETHODIMP put_BoolSetting(DAX_BOOL_SETTING s, LONG v) override {
    calls.push_back("bool " + std::to_string(static_cast<int>(s)) + "=" + std::to_string(v));
    return S_OK;
  }
  STDMETHODIMP put_IntSetting(DAX_INT_SETTING s, LONG v) override {
    calls.push_back("int " + std::to_string(static_cast<int>(s)) + "=" + std::to_string(v));
    return S_OK;
  }
  STDMETHODIMP put_StringSetting(DAX_STRING_SETTING s, BSTR v) override {
    calls.push_back("string " + std::to_string(static_cast<int>(s)) + "=" + Narrow(v));
    return S_OK;
  }
  STDMETHODIMP put_DisplayNoAlt(LONG v) override {
    calls.push_back("noalt " + std::to_string(v));
    return S_OK;
  }
  STDMETHODIMP put_Highlighting(LONG v) override {
    calls.push_back("highlighting " + std::to_string(v));
    return S_OK;
  }
  STDMETHODIMP put_HighlightStyle(DAX_HIGHLIGHT_STYLE v) override {
    calls.push_back("style " + std::to_string(static_cast<int>(v)));
    return S_OK;
  }
  STDMETHODIMP get_QuickSummary(IDispatch** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    return summary ? summary.CopyTo(out) : E_FAIL;
  }
};

// The component's document summary with settable values.
class FakeSummary : public Implements<NoDispatch<IDaxDocumentSummary>> {
 public:
  std::u16string title;
  LONG parentFrame = -1, controls = 0, items = 0, forms = 0, frames = 0, headers = 0, links = 0, tables = 0;
  ZELORA_TEST_LONG_PROPERTY(ParentFrame, parentFrame)
  ZELORA_TEST_LONG_PROPERTY(Controls, controls)
  ZELORA_TEST_LONG_PROPERTY(Items, items)
  ZELORA_TEST_LONG_PROPERTY(Forms, forms)
  ZELORA_TEST_LONG_PROPERTY(Frames, frames)
  ZELORA_TEST_LONG_PROPERTY(Headers, headers)
  ZELORA_TEST_LONG_PROPERTY(Links, links)
  ZELORA_TEST_LONG_PROPERTY(Tables, tables)
  STDMETHODIMP get_Title(BSTR* v) override {
    *v = SysAllocStringLen(title.data(), static_cast<UINT>(title.size()));
    return S_OK;
  }
  STDMETHODIMP put_Title(BSTR) override { return E_NOTIMPL; }
  STDMETHODIMP Combine(IDispatch*) override { return E_NOTIMPL; }
  STDMETHODIMP MakeSummary(IDispatch*) override { return E_NOTIMPL; }
};

// The visible part of a line: its text from start over length (clamped to the text); "+" when a move by character
// narrowed it to the blank before it.
inline std::string Visible(const CLineRecord* r) {
  if (r->start == CNodePosition::kBlankBefore && r->length == 1) return "+";
  const std::string& t = r->GetText();
  if (r->start < 0 || r->length <= 0 || static_cast<size_t>(r->start) >= t.size()) return "";
  return t.substr(static_cast<size_t>(r->start), static_cast<size_t>(r->length));
}

// A line output that records what it is given: "set <kind>:<visible text>|..." per list, "append ...",
// "stop", "pos <offset>". It keeps the last list it was set.
class RecordingOutput : public ILineListOutput {
 public:
  Calls calls;
  CLineList* last = nullptr;
  std::vector<IDispatch*> positions;  // the nodes of the positions given (no reference kept)

  static std::string Describe(const CLineList* lines) {
    std::string s;
    if (!lines) return "(null)";
    for (int i = 0; i < lines->GetCount(); ++i) {
      const CLineRecord* r = lines->GetAt(i);
      s += std::to_string(r->kind) + ":" + Visible(r) + "|";
    }
    return s;
  }
  void SetLines(CLineList* lines) override {
    last = lines;
    calls.push_back("set " + Describe(lines));
  }
  void AppendLines(CLineList* lines) override { calls.push_back("append " + Describe(lines)); }
  void Stop() override { calls.push_back("stop"); }
  void SetPosition(CNodePosition p) override {
    IDispatch* node = p.GetNode();
    positions.push_back(node);
    if (node) node->Release();
    calls.push_back("pos " + std::to_string(p.GetOffset()));
  }
};

class RecordingFrame : public IReaderFrame {
 public:
  Calls calls;
  bool objectMode = false;
  HWND object = nullptr;
  RECT window{0, 0, 800, 600};
  RECT workArea{0, 0, 1024, 768};
  INT_PTR fieldDialogResult = IDCANCEL;
  CString address;
  bool confirmAnswer = false;

  void PostFrameMessage(UINT m, WPARAM w, LPARAM l) override {
    calls.push_back("post " + std::to_string(m) + " " + std::to_string(w) + " " + std::to_string(l));
  }
  bool IsObjectMode() override { return objectMode; }
  HWND LeaveObjectMode() override {
    calls.push_back("leave object mode");
    objectMode = false;
    return object;
  }
  void EnterObjectMode(HWND o) override {
    calls.push_back("enter object mode");
    objectMode = true;
    object = o;
  }
  void SetReadingMode(int mode) override { calls.push_back("reading mode " + std::to_string(mode)); }
  void GetWindowRect(RECT* r) override { *r = window; }
  void MoveWindow(int x, int y) override {
    calls.push_back("move " + std::to_string(x) + " " + std::to_string(y));
    window = RECT{x, y, x + (window.right - window.left), y + (window.bottom - window.top)};
  }
  void GetWorkArea(RECT* r) override { *r = workArea; }
  void RecalcLayout() override { calls.push_back("recalc"); }
  void ResizePanes(int cx, int cy) override {
    calls.push_back("panes " + std::to_string(cx) + " " + std::to_string(cy));
  }
  void ActivateTextView() override { calls.push_back("activate text"); }
  void ActivateGraphicsView() override { calls.push_back("activate graphics"); }
  INT_PTR RunFieldEntryDialog(IDaxNode*, CSettings*) override {
    calls.push_back("field dialog");
    return fieldDialogResult;
  }
  CString GetAddressText() override { return address; }
  void RebuildFavoritesMenu() override { calls.push_back("favorites menu"); }
  bool Confirm(const CString& text) override {
    calls.push_back("confirm " + text.Str());
    return confirmAnswer;
  }
  ReaderParts GetReaderParts() override { return parts; }
  LRESULT SendFrameMessage(UINT m, WPARAM w, LPARAM l) override {
    calls.push_back("send " + std::to_string(m) + " " + std::to_string(w) + " " + std::to_string(l));
    return 0;
  }
  void AnnounceActivePane() override { calls.push_back("announce pane"); }
  ReaderPaneSizing* GetPaneSizing() override { return &sizing; }

  ReaderParts parts;
  ReaderPaneSizing sizing;
};

class RecordingGraphicsView : public IReaderGraphicsView {
 public:
  Calls calls;
  RECT window{0, 0, 800, 400};
  POINT origin{0, 0};  // the view's client origin on the screen

  void PostNewAddress(const CString& a) override { calls.push_back("address " + a.Str()); }
  void SetRunTimer(UINT ms) override { calls.push_back("timer " + std::to_string(ms)); }
  void ScreenToClient(POINT* p) override {
    p->x -= origin.x;
    p->y -= origin.y;
  }
  void GetWindowRect(RECT* r) override { *r = window; }
  void SetWindowSize(int cx, int cy) override {
    calls.push_back("size " + std::to_string(cx) + " " + std::to_string(cy));
    window.right = window.left + cx;
    window.bottom = window.top + cy;
  }
  void Navigate(const CString& a) override { calls.push_back("navigate " + a.Str()); }
};

class RecordingTextView : public IReaderTextView {
 public:
  Calls calls;
  std::vector<std::string> shown;  // each rendered line's text as a person reads it
  CSettings* settings = nullptr;
  IDaxBrowser* browser = nullptr;
  bool readingContinuously = false;

  CSettings* GetSettings() override { return settings; }
  IDaxBrowser* GetBrowser() override { return browser; }
  void PostKey(UINT m, WPARAM k, LPARAM d) override {
    calls.push_back("key " + std::to_string(m) + " " + std::to_string(k) + " " + std::to_string(d));
  }
  bool IsReadingContinuously() override { return readingContinuously; }
  void Render(CLineList* lines) override {
    calls.push_back("render " + RecordingOutput::Describe(lines));
    for (int i = 0; lines && i < lines->GetCount(); ++i) shown.push_back(lines->GetAt(i)->ShownText());
  }
  void SelectAll() override { calls.push_back("select all"); }
  void Clear() override { calls.push_back("clear"); }
  void Print() override { calls.push_back("print"); }
  void SaveAs() override { calls.push_back("save as"); }
  void DropLines() override { calls.push_back("drop lines"); }
};

class RecordingHistory : public IReaderHistory {
 public:
  Calls calls;
  CString selected;
  bool deleted = false;

  void ClearHistory() override { calls.push_back("clear history"); }
  CString GetSelectedText() override { return selected; }
  bool DeleteSelected() override {
    calls.push_back("delete selected");
    return deleted;
  }
};

// Page lines over packets of the given texts, each with a node of its own (kept in `nodes`).
struct PageLines {
  std::vector<ComPtr<IDispatch>> nodes;
  std::vector<ComPtr<Attributes>> attributes;

  // A new list of page lines, one per text; the caller owns it.
  CLineList* Make(const std::vector<std::u16string>& texts) {
    auto* list = new CLineList;
    for (const std::u16string& text : texts) {
      ComPtr<IDispatch> node = zelora::com::Make<Node>();
      ComPtr<Attributes> a = zelora::com::Make<Attributes>();
      ComPtr<Packet> packet = zelora::com::Make<Packet>(text, 0, a.Get(), node.Get());
      packet->renderStart_ = 0;
      packet->renderEnd_ = 0;
      list->Add(new CPacketLine(packet.Get(), 0));
      nodes.push_back(node);
      attributes.push_back(a);
    }
    return list;
  }
};

// ---- end of section A ----

// ---- Section B ----

// ---- end of section B ----

// ---- Section C ----

// A node of the component with settable answers: its rendered text, attributes (link flag and element class),
// and the form-control questions. Records EnableShowChildren and CreateNodeOrdinal.
class ClassAttributes : public Attributes {
 public:
  ELTCLASS cls = ELTCLASS_DEFAULT;
  HRESULT STDMETHODCALLTYPE get_ELTCLASS(ELTCLASS* v) override {
    *v = cls;
    return S_OK;
  }
};

class FakeDaxNode : public Implements<NoDispatch<IDaxNode>> {
 public:
  Calls calls;
  std::u16string text;
  ComPtr<ClassAttributes> attributes = zelora::com::Make<ClassAttributes>();
  LONG activateable = 1, readOnly = 0, renderable = 1, allowChildren = 1;

  STDMETHODIMP Activate(DAXKEY_COMBO) override { return E_NOTIMPL; }
  STDMETHODIMP get_Text(BSTR*) override { return E_NOTIMPL; }
  STDMETHODIMP put_Text(BSTR) override { return E_NOTIMPL; }
  STDMETHODIMP GetAttributes(IDispatch** out) override {
    *out = attributes.Get();
    (*out)->AddRef();
    return S_OK;
  }
  STDMETHODIMP GetRenderableCount(DAXCTX, LONG*) override { return E_NOTIMPL; }
  STDMETHODIMP Highlight(LONG) override { return E_NOTIMPL; }
  STDMETHODIMP IsActivateable(DAXKEY_COMBO, LONG* v) override {
    *v = activateable;
    return S_OK;
  }
  STDMETHODIMP RenderPhrase(DAXCTX, LONG, BSTR*) override { return E_NOTIMPL; }
  STDMETHODIMP WhereAmI(LONG, BSTR*) override { return E_NOTIMPL; }
  STDMETHODIMP IsEqual(IDispatch*, LONG*) override { return E_NOTIMPL; }
  STDMETHODIMP IsValid(LONG*) override { return E_NOTIMPL; }
  STDMETHODIMP get_NodeSelector(IDispatch**) override { return E_NOTIMPL; }
  STDMETHODIMP IsRenderable(LONG* v) override {
    *v = renderable;
    return S_OK;
  }
  STDMETHODIMP get_Adaptee(IUnknown**) override { return E_NOTIMPL; }
  STDMETHODIMP put_Adaptee(IUnknown*) override { return E_NOTIMPL; }
  STDMETHODIMP Render(BSTR* v) override {
    *v = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return S_OK;
  }
  STDMETHODIMP CreateNodeOrdinal(IDispatch** out) override {
    calls.push_back("ordinal");
    ComPtr<IDispatch> ordinal = zelora::com::Make<Node>();
    return ordinal.CopyTo(out);
  }
  STDMETHODIMP CreateEventObj(IDispatch**) override { return E_NOTIMPL; }
  STDMETHODIMP FireEvent(LONG, IDispatch*) override { return E_NOTIMPL; }
  STDMETHODIMP get_Label(BSTR*) override { return E_NOTIMPL; }
  STDMETHODIMP get_NodeOffset(LONG* v) override {
    *v = 0;
    return S_OK;
  }
  STDMETHODIMP put_NodeOffset(LONG) override { return E_NOTIMPL; }
  STDMETHODIMP IsAllowShowChildren(LONG* v) override {
    *v = allowChildren;
    return S_OK;
  }
  STDMETHODIMP EnableShowChildren(LONG on) override {
    calls.push_back("show children " + std::to_string(on));
    return S_OK;
  }
  STDMETHODIMP IsDisabled(LONG* v) override {
    *v = 0;
    return S_OK;
  }
  STDMETHODIMP IsReadOnly(LONG* v) override {
    *v = readOnly;
    return S_OK;
  }
};

// A packet collection of page lines, one packet per text (each with a node of its own).
// A batch of packets, one per text; `noRenderable` gives each packet an empty renderable range.
class PacketCollection : public Implements<NoDispatch<IDaxPacketCollection>> {
 public:
  std::vector<ComPtr<Packet>> packets;
  std::vector<ComPtr<Attributes>> attributes;
  explicit PacketCollection(const std::vector<std::u16string>& texts, bool noRenderable = true) {
    for (const std::u16string& text : texts) {
      ComPtr<IDispatch> node = zelora::com::Make<Node>();
      attributes.push_back(zelora::com::Make<Attributes>());
      packets.push_back(zelora::com::Make<Packet>(text, 0, attributes.back().Get(), node.Get()));
      if (noRenderable) {
        packets.back()->renderStart_ = 0;
        packets.back()->renderEnd_ = 0;
      }
    }
  }
  STDMETHODIMP Item(VARIANT, VARIANT*) override { return E_NOTIMPL; }
  STDMETHODIMP get_Count(LONG* v) override {
    *v = static_cast<LONG>(packets.size());
    return S_OK;
  }
  STDMETHODIMP Add(IDispatch*) override { return E_NOTIMPL; }
  STDMETHODIMP Remove(LONG) override { return E_NOTIMPL; }
  STDMETHODIMP FindNode(IDispatch*, LONG, LONG*) override { return E_NOTIMPL; }
  STDMETHODIMP Join(IDispatch*) override { return E_NOTIMPL; }
  STDMETHODIMP RemoveAll() override { return E_NOTIMPL; }
  STDMETHODIMP GetPacket(LONG i, IDaxPacket** out) override {
    if (i < 0 || i >= static_cast<LONG>(packets.size())) return E_INVALIDARG;
    *out = packets[static_cast<size_t>(i)].Get();
    (*out)->AddRef();
    return S_OK;
  }
  STDMETHODIMP get__NewEnum(IUnknown**) override { return E_NOTIMPL; }
};

// A document of the component that gives a summary, and a quick summary with its title.
class FakeDocument : public Implements<NoDispatch<IDaxDocument>> {
 public:
  ComPtr<FakeSummary> summary;
  std::u16string title;
  STDMETHODIMP get_Adaptee(IUnknown**) override { return E_NOTIMPL; }
  STDMETHODIMP put_Adaptee(IUnknown*) override { return E_NOTIMPL; }
  STDMETHODIMP get_DocumentSummary(IDispatch** out) override {
    *out = summary.Get();
    if (*out) (*out)->AddRef();
    return S_OK;
  }
  STDMETHODIMP get_QuickSummary(IDispatch** out) override {
    ComPtr<FakeSummary> s = zelora::com::Make<FakeSummary>();
    s->title = title;
    return ComPtr<IDispatch>(s.Get()).CopyTo(out);
  }
  STDMETHODIMP get_HTMLDocument2(IDispatch**) override { return E_NOTIMPL; }
  STDMETHODIMP get_BodyStyleAttribute(BSTR, BSTR*) override { return E_NOTIMPL; }
  STDMETHODIMP put_BodyStyleAttribute(BSTR, BSTR) override { return E_NOTIMPL; }
};

// A component of one page in frames, for the jumps. Each frame has a title, the texts of its units (by
// DAXUNIT), a position per unit and a document summary. A jump that cannot be done fails and, as the
// component does, raises the Error event into `reader` synchronously first.
class FrameBrowser : public FakeBrowser {
 public:
  struct Frame {
    std::u16string title;
    std::vector<std::u16string> units[10];  // by DAXUNIT
    int pos[10] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    ComPtr<FakeSummary> summary = zelora::com::Make<FakeSummary>();
    std::u16string accessKeys;
  };
  std::vector<Frame> frames;
  LONG current = 0;
  std::function<void(int)> raiseError;  // the reader's OnFireError
  int failNext = 0;  // the next call that can fail fails with this error
  bool noSummary = false;
  // The title of the browser's summary, the page's own; empty: the current frame's.
  std::u16string pageTitle;

  explicit FrameBrowser(size_t count = 1) : frames(count) {}

  int TakeFailure() {
    const int e = failNext;
    failNext = 0;
    return e;
  }
  HRESULT Fail(int error) {
    calls.push_back("error " + std::to_string(error));
    if (raiseError) raiseError(error);
    return E_FAIL;
  }
  STDMETHODIMP get_CurrentFrame(LONG* v) override {
    *v = current;
    return S_OK;
  }
  STDMETHODIMP put_CurrentFrame(LONG v) override {
    calls.push_back("frame " + std::to_string(v));
    if (v < 0 || v >= static_cast<LONG>(frames.size())) return E_FAIL;
    current = v;
    return S_OK;
  }
  STDMETHODIMP NextFrame(DAXNAVDIRECTION d) override {
    const LONG to = current + (d == DAXNAV_NEXT ? 1 : -1);
    calls.push_back("next frame " + std::to_string(to));
    if (to < 0 || to >= static_cast<LONG>(frames.size())) return E_FAIL;
    current = to;
    return S_OK;
  }
  STDMETHODIMP ResetPOR(DAXNAVDIRECTION d) override {
    calls.push_back(std::string("reset ") + (d == DAXNAV_FIRST ? "first" : "last"));
    Frame& f = frames[static_cast<size_t>(current)];
    for (int u = 0; u < 10; ++u) f.pos[u] = d == DAXNAV_FIRST ? -1 : static_cast<int>(f.units[u].size());
    return S_OK;
  }
  STDMETHODIMP RenderJump(DAXNAVDIRECTION d, DAXUNIT u, IDispatch** out) override {
    calls.push_back("jump " + std::to_string(static_cast<int>(d)) + " " + std::to_string(static_cast<int>(u)) +
                    " in " + std::to_string(current));
    *out = nullptr;
    if (int e = TakeFailure()) return Fail(e);
    if (u < 0 || u >= 10) return Fail(DAXERR_Internal_Fail);
    Frame& f = frames[static_cast<size_t>(current)];
    const std::vector<std::u16string>& texts = f.units[u];
    if (texts.empty()) return Fail(DAXERR_NAV_NoneExist);
    const int n = static_cast<int>(texts.size());
    int p = f.pos[u];
    switch (d) {
      case DAXNAV_FIRST: p = 0; break;
      case DAXNAV_LAST: p = n - 1; break;
      case DAXNAV_NEXT:
        if (p + 1 >= n) return Fail(u == DAXUNIT_ITEM ? DAXERR_NAV_EndOfPage : DAXERR_NAV_NoNext);
        ++p;
        break;
      case DAXNAV_PREVIOUS:
        if (p - 1 < 0) return Fail(u == DAXUNIT_ITEM ? DAXERR_NAV_TopOfPage : DAXERR_NAV_NoPrev);
        --p;
        break;
      default:
        if (p < 0 || p >= n) return Fail(DAXERR_NAV_NoCurrent);
    }
    f.pos[u] = p;
    ComPtr<IDispatch> packets = zelora::com::Make<PacketCollection>(std::vector<std::u16string>{texts[static_cast<size_t>(p)]});
    return packets.CopyTo(out);
  }
  STDMETHODIMP get_NumberOfDocuments(LONG* n) override {
    *n = static_cast<LONG>(frames.size());
    return S_OK;
  }
  STDMETHODIMP get_QuickSummary(IDispatch** out) override {
    *out = nullptr;
    if (noSummary) return E_FAIL;
    ComPtr<FakeSummary> s = zelora::com::Make<FakeSummary>();
    s->frames = static_cast<LONG>(frames.size());
    s->title = pageTitle.empty() ? frames[static_cast<size_t>(current)].title : pageTitle;
    return ComPtr<IDispatch>(s.Get()).CopyTo(out);
  }
  STDMETHODIMP get_DaxDocument(IDispatch** out) override {
    ComPtr<FakeDocument> doc = zelora::com::Make<FakeDocument>();
    doc->summary = frames[static_cast<size_t>(current)].summary;
    doc->title = frames[static_cast<size_t>(current)].title;
    return ComPtr<IDispatch>(doc.Get()).CopyTo(out);
  }
  STDMETHODIMP get_AccesskeysList(BSTR* out) override {
    const std::u16string& k = frames[static_cast<size_t>(current)].accessKeys;
    *out = SysAllocStringLen(k.data(), static_cast<UINT>(k.size()));
    return S_OK;
  }
  STDMETHODIMP ActivateAccesskeyNode(BSTR key) override {
    calls.push_back("access key " + Narrow(key) + " in " + std::to_string(current));
    return S_OK;
  }
  STDMETHODIMP ActivateLink(DAXKEY_COMBO k) override {
    calls.push_back("activate " + std::to_string(static_cast<int>(k)));
    if (int e = TakeFailure()) return Fail(e);
    return S_OK;
  }
  STDMETHODIMP SetPORFromOrdinal(IDispatch*) override {
    calls.push_back("por from ordinal");
    return S_OK;
  }
  STDMETHODIMP RenderWhereAmI(BSTR* out) override {
    *out = SysAllocString(u"Where: here");
    return S_OK;
  }
};

// ---- end of section C ----

}  // namespace zelora::test
