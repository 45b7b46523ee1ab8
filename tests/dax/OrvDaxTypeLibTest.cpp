// The component's type library: the types in library order, every dual interface's members in slot order with
// their DISPIDs, the event dispinterface, the enumerations, and the hidden types and members, which a listing
// leaves out while they still bind by name, by DISPID and by slot.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dax/com/OrvDaxTypeLib.h"

using namespace zelora::com;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// One row of an interface as the library declares it: a method, a read-only property or a get/put property.
struct Row {
  DISPID id;
  const char* name;
  const char* kind;  // "m", "r" or "rw"
};

// The expected virtual-table view: one entry per slot after IDispatch's seven.
struct Slot {
  DISPID id;
  std::string name;
  INVOKEKIND kind;
};

std::vector<Slot> Expand(const std::vector<Row>& rows) {
  std::vector<Slot> slots;
  for (const Row& r : rows) {
    std::string k = r.kind;
    if (k == "m") slots.push_back({r.id, r.name, INVOKE_FUNC});
    if (k == "r" || k == "rw") slots.push_back({r.id, r.name, INVOKE_PROPERTYGET});
    if (k == "rw") slots.push_back({r.id, r.name, INVOKE_PROPERTYPUT});
  }
  return slots;
}

std::string Name(ITypeInfo* info, MEMBERID id, std::string* help = nullptr) {
  BSTR name = nullptr, doc = nullptr;
  EXPECT_EQ(info->GetDocumentation(id, &name, &doc, nullptr, nullptr), S_OK);
  std::string n = BstrToUtf8(name);
  if (help) *help = BstrToUtf8(doc);
  SysFreeString(name);
  SysFreeString(doc);
  return n;
}

ComPtr<ITypeInfo> InfoOf(REFGUID guid) {
  ComPtr<ITypeInfo> info;
  EXPECT_EQ(OrvDaxTypeLib().Get()->GetTypeInfoOfGuid(guid, info.Out()), S_OK);
  return info;
}

// The virtual-table view of a dual interface.
ComPtr<ITypeInfo> VtableView(REFIID iid) {
  ComPtr<ITypeInfo> info = InfoOf(iid), vt;
  HREFTYPE href = 0;
  EXPECT_EQ(info->GetRefTypeOfImplType(static_cast<UINT>(-1), &href), S_OK);
  EXPECT_EQ(info->GetRefTypeInfo(href, vt.Out()), S_OK);
  return vt;
}

struct InterfaceCase {
  const char* name;
  const IID* iid;
  std::vector<Row> rows;
};

const std::vector<InterfaceCase>& Interfaces() {
  static const std::vector<InterfaceCase> cases = {
      {"IDaxPacket", &IID_IDaxPacket,
       {{1, "Lang", "rw"}, {2, "Start", "rw"}, {3, "Length", "rw"}, {4, "Text", "rw"}, {5, "Attributes", "rw"},
        {6, "Node", "rw"}, {7, "GetNodeProxy", "m"}, {8, "StartRenderableTxt", "rw"}, {9, "EndRenderableTxt", "rw"}}},
      {"IDaxPacketAttributes", &IID_IDaxPacketAttributes,
       {{1, "VisitedLink", "rw"}, {2, "Link", "rw"}, {3, "ListItem", "rw"}, {4, "MetaText", "rw"}, {5, "Header", "rw"},
        {6, "Item", "rw"}, {7, "SearchResult", "rw"}, {8, "ELTCLASS", "rw"}, {9, "IsEqual", "m"},
        {10, "LinkHref", "rw"}, {11, "ActivateableEvents", "rw"}, {12, "BlankBefore", "rw"}}},
      {"IDaxPacketCollection", &IID_IDaxPacketCollection,
       {{1, "Item", "m"}, {2, "Count", "r"}, {3, "Add", "m"}, {4, "Remove", "m"}, {5, "FindNode", "m"},
        {6, "Join", "m"}, {7, "RemoveAll", "m"}, {8, "GetPacket", "m"}, {-4, "_NewEnum", "r"}}},
      {"IDaxDocumentSummary", &IID_IDaxDocumentSummary,
       {{1, "ParentFrame", "rw"}, {2, "Controls", "rw"}, {3, "Items", "rw"}, {4, "Forms", "rw"}, {5, "Frames", "rw"},
        {6, "Headers", "rw"}, {7, "Links", "rw"}, {8, "Tables", "rw"}, {9, "Title", "rw"}, {10, "Combine", "m"},
        {11, "MakeSummary", "m"}}},
      {"IDaxNode", &IID_IDaxNode,
       {{1, "Activate", "m"}, {2, "Text", "rw"}, {3, "GetAttributes", "m"}, {4, "GetRenderableCount", "m"},
        {5, "Highlight", "m"}, {6, "IsActivateable", "m"}, {7, "RenderPhrase", "m"}, {8, "WhereAmI", "m"},
        {9, "IsEqual", "m"}, {10, "IsValid", "m"}, {11, "NodeSelector", "r"}, {12, "IsRenderable", "m"},
        {13, "Adaptee", "rw"}, {14, "Render", "m"}, {15, "CreateNodeOrdinal", "m"}, {16, "CreateEventObj", "m"},
        {17, "FireEvent", "m"}, {18, "Label", "r"}, {19, "NodeOffset", "rw"}, {20, "IsAllowShowChildren", "m"},
        {21, "EnableShowChildren", "m"}, {22, "IsDisabled", "m"}, {23, "IsReadOnly", "m"}}},
      {"IDaxNodeSelector", &IID_IDaxNodeSelector,
       {{1, "GetAttributeString", "m"}, {2, "GetIHTMLDOMNode", "m"}, {3, "GetDaxDocument", "m"},
        {4, "GetIHTMLElement", "m"}, {5, "Language", "r"}, {6, "TagEnum", "r"}, {7, "TagName", "r"},
        {8, "IsRenderable", "m"}, {9, "IsVisible", "m"}, {10, "IsEqual", "m"}, {11, "IsAncestorTag", "m"},
        {12, "Adaptee", "rw"}, {13, "get_StyleAttribute", "m"}, {14, "put_StyleAttribute", "m"},
        {15, "GetAttributeLong", "m"}}},
      {"IDaxNodeOrdinal", &IID_IDaxNodeOrdinal, {{1, "index", "r"}, {2, "Compare", "m"}, {3, "Adaptee", "rw"}}},
      {"IDaxDocument", &IID_IDaxDocument,
       {{1, "Adaptee", "rw"}, {7, "DocumentSummary", "r"}, {8, "QuickSummary", "r"}, {9, "HTMLDocument2", "r"},
        {10, "get_BodyStyleAttribute", "m"}, {11, "put_BodyStyleAttribute", "m"}}},
      {"IDaxBrowser", &IID_IDaxBrowser,
       {{1, "WebBrowser", "rw"}, {2, "DaxDocument", "r"}, {3, "CreateDocuments", "m"}, {5, "CurrentFrame", "rw"},
        {8, "DestroyDocuments", "m"}, {9, "NextFrame", "m"}, {10, "ActivateLink", "m"},
        {14, "MovePorToRenderable", "m"}, {15, "MovePorToUndoJump", "m"}, {17, "RunFormSubmission", "m"},
        {18, "ConfigureFormSubmission", "m"}, {19, "RunPdfSubmission", "m"}, {20, "RenderJump", "m"},
        {21, "RenderATRJump", "m"}, {22, "RenderJump2", "m"}, {23, "RenderWhereAmI", "m"}, {26, "CoveringTitle", "m"},
        {27, "GetPOR", "m"}, {28, "SetPOR", "m"}, {32, "Back", "m"}, {33, "Forward", "m"}, {34, "Refresh", "m"},
        {35, "SetMark", "m"}, {37, "CollectAllAsync", "m"}, {38, "CollectLinksAsync", "m"},
        {39, "CollectMarkAsync", "m"}, {40, "PlayBegin", "m"}, {41, "RenderSearchAsync", "m"}, {42, "Abort", "m"},
        {43, "Run", "m"}, {44, "IsWorkInProgress", "m"}, {46, "BoolSetting", "rw"}, {47, "IntSetting", "rw"},
        {48, "StringSetting", "rw"}, {49, "Message", "rw"}, {50, "AdvTableReadingMode", "rw"},
        {51, "AdvTableReadingRoam", "rw"}, {52, "DisplayNoAlt", "rw"}, {53, "Highlighting", "rw"},
        {54, "HighlightStyle", "rw"}, {55, "QuickSummary", "r"}, {56, "_FireError", "m"},
        {57, "_FireConsoleEvent", "m"}, {58, "_FireNewDocuments", "m"}, {59, "_FirePacketsReady", "m"},
        {60, "_FireBrowserEvent", "m"}, {61, "_FireRunRequest", "m"}, {62, "PlayRate", "rw"},
        {63, "SetPORFromOrdinal", "m"}, {64, "BrowserAddress", "r"}, {65, "get_TableSummary", "m"},
        {66, "NumberOfDocuments", "r"}, {67, "InitializeForScripting", "m"}, {68, "AddDocument", "m"},
        {69, "JumpSelectOption", "m"}, {70, "ResetPOR", "m"}, {71, "_FireSpeakEmbedded", "m"},
        {72, "RunImpliedSubmission", "m"}, {73, "CollectEventHandlers", "m"}, {74, "get_ActivateableJSEvents", "m"},
        {75, "put_ActivateableJSEvents", "m"}, {76, "IsProgrammaticEvent", "m"}, {77, "CollectAccesskeysAsync", "m"},
        {78, "get_AccesskeysList", "m"}, {79, "ActivateAccesskeyNode", "m"}, {80, "GetActivateableNode", "m"},
        {81, "CollectSelectionAsync", "m"}, {82, "get_Selection", "m"}, {83, "MovePorToSelection", "m"},
        {84, "_FireMoveWindow", "m"}, {85, "_FireResizeWindow", "m"}, {86, "_FireSelectChange", "m"},
        {87, "_FireSelectClose", "m"}, {88, "IsFrameSet", "m"}, {89, "IsTabIndexPresented", "m"},
        {90, "put_Selection", "m"}}},
      {"IDaxFormSubmission", &IID_IDaxFormSubmission,
       {{1, "StringRepresentation", "rw"}, {2, "Title", "r"}, {3, "Adaptee", "rw"}}},
  };
  return cases;
}

TEST(OrvDaxTypeLibTest, LibraryHoldsTheTypesInOrder) {
  ITypeLib* lib = OrvDaxTypeLib().Get();
  TLIBATTR* attr = nullptr;
  ASSERT_EQ(lib->GetLibAttr(&attr), S_OK);
  EXPECT_EQ(attr->guid, LIBID_OrvDaxLib);
  EXPECT_EQ(attr->wMajorVerNum, 1);
  EXPECT_EQ(attr->wMinorVerNum, 0);
  EXPECT_EQ(attr->lcid, 0x0409u);
  lib->ReleaseTLibAttr(attr);
  BSTR name = nullptr, help = nullptr;
  ASSERT_EQ(lib->GetDocumentation(-1, &name, &help, nullptr, nullptr), S_OK);
  EXPECT_EQ(BstrView(name), u"OrvDaxLib");
  EXPECT_EQ(BstrView(help), u"Orv Daxwerk 1.0 Type Library");
  SysFreeString(name);
  SysFreeString(help);

  const std::vector<std::pair<std::string, TYPEKIND>> expected = {
      {"CoDaxPacket", TKIND_COCLASS}, {"IDaxPacket", TKIND_DISPATCH}, {"CoDaxPacketAttributes", TKIND_COCLASS},
      {"IDaxPacketAttributes", TKIND_DISPATCH}, {"ELTCLASS", TKIND_ENUM}, {"CoDaxPacketCollection", TKIND_COCLASS},
      {"IDaxPacketCollection", TKIND_DISPATCH}, {"CoDaxDocumentSummary", TKIND_COCLASS},
      {"IDaxDocumentSummary", TKIND_DISPATCH}, {"CoDaxNode", TKIND_COCLASS}, {"IDaxNode", TKIND_DISPATCH},
      {"DAXKEY_COMBO", TKIND_ENUM}, {"DAXCTX", TKIND_ENUM}, {"CoDaxNodeSelector", TKIND_COCLASS},
      {"IDaxNodeSelector", TKIND_DISPATCH}, {"TAG_ENUM", TKIND_ENUM}, {"CoDaxNodeOrdinal", TKIND_COCLASS},
      {"IDaxNodeOrdinal", TKIND_DISPATCH}, {"CoDaxDocument", TKIND_COCLASS}, {"IDaxDocument", TKIND_DISPATCH},
      {"DDaxBrowserEvents", TKIND_DISPATCH}, {"DAXERR", TKIND_ENUM}, {"CoDaxBrowser", TKIND_COCLASS},
      {"IDaxBrowser", TKIND_DISPATCH}, {"DAXNAVDIRECTION", TKIND_ENUM}, {"DAXUNIT", TKIND_ENUM},
      {"DAXNAVATRDIRECTION", TKIND_ENUM}, {"DAXPLAYPARAM", TKIND_ENUM}, {"DAX_BOOL_SETTING", TKIND_ENUM},
      {"DAX_INT_SETTING", TKIND_ENUM}, {"DAX_STRING_SETTING", TKIND_ENUM}, {"DAX_MSGID", TKIND_ENUM},
      {"DAX_HIGHLIGHT_STYLE", TKIND_ENUM}, {"CoDaxFormSubmission", TKIND_COCLASS},
      {"IDaxFormSubmission", TKIND_DISPATCH}};
  ASSERT_EQ(lib->GetTypeInfoCount(), expected.size());
  for (UINT i = 0; i < expected.size(); ++i) {
    BSTR n = nullptr;
    ASSERT_EQ(lib->GetDocumentation(static_cast<INT>(i), &n, nullptr, nullptr, nullptr), S_OK);
    EXPECT_EQ(BstrToUtf8(n), expected[i].first) << i;
    SysFreeString(n);
    TYPEKIND kind;
    ASSERT_EQ(lib->GetTypeInfoType(i, &kind), S_OK);
    EXPECT_EQ(kind, expected[i].second) << expected[i].first;
  }
}

TEST(OrvDaxTypeLibTest, DualInterfacesListTheirMembersInSlotOrderWithTheirDispids) {
  for (const auto& itf : Interfaces()) {
    SCOPED_TRACE(itf.name);
    ComPtr<ITypeInfo> disp = InfoOf(*itf.iid);
    TYPEATTR* a = nullptr;
    ASSERT_EQ(disp->GetTypeAttr(&a), S_OK);
    EXPECT_EQ(a->typekind, TKIND_DISPATCH);
    EXPECT_EQ(a->wTypeFlags & (TYPEFLAG_FDUAL | TYPEFLAG_FOLEAUTOMATION | TYPEFLAG_FDISPATCHABLE),
              TYPEFLAG_FDUAL | TYPEFLAG_FOLEAUTOMATION | TYPEFLAG_FDISPATCHABLE);
    disp->ReleaseTypeAttr(a);
    std::string help;
    Name(disp.Get(), MEMBERID_NIL, &help);
    EXPECT_EQ(help, std::string(itf.name) + " Interface");

    ComPtr<ITypeInfo> vt = VtableView(*itf.iid);
    ASSERT_TRUE(vt);
    std::vector<Slot> slots = Expand(itf.rows);
    ASSERT_EQ(vt->GetTypeAttr(&a), S_OK);
    EXPECT_EQ(a->cFuncs, slots.size());
    vt->ReleaseTypeAttr(a);
    for (UINT i = 0; i < slots.size(); ++i) {
      FUNCDESC* f = nullptr;
      ASSERT_EQ(vt->GetFuncDesc(i, &f), S_OK);
      EXPECT_EQ(f->oVft, static_cast<SHORT>((7 + i) * sizeof(void*))) << slots[i].name;
      EXPECT_EQ(f->memid, slots[i].id) << slots[i].name;
      EXPECT_EQ(f->invkind, slots[i].kind) << slots[i].name;
      EXPECT_EQ(Name(vt.Get(), f->memid), slots[i].name);
      // _NewEnum is restricted (script hosts still enumerate through DISPID_NEWENUM).
      EXPECT_EQ((f->wFuncFlags & FUNCFLAG_FRESTRICTED) != 0, slots[i].id == DISPID_NEWENUM) << slots[i].name;
      vt->ReleaseFuncDesc(f);
    }
  }
}

TEST(OrvDaxTypeLibTest, HelpStringsAndTheirExceptions) {
  struct Case {
    const IID* iid;
    DISPID id;
    const char* help;
  } cases[] = {
      {&IID_IDaxPacket, 1, "property Lang"},
      {&IID_IDaxPacketAttributes, 9, "method IsEqual"},
      {&IID_IDaxNode, 7, "method Render"},
      {&IID_IDaxPacketAttributes, 8, "property EltClass"},
      {&IID_IDaxNodeOrdinal, 1, "property Index"},
      {&IID_IDaxBrowser, 19, ""},
      {&IID_IDaxBrowser, 59, ""},
      {&IID_IDaxBrowser, 62, "property PlayRate"},
  };
  for (const auto& c : cases) {
    std::string help;
    Name(InfoOf(*c.iid).Get(), c.id, &help);
    EXPECT_EQ(help, c.help) << c.id;
  }
  std::string help;
  Name(InfoOf(CLSID_CoDaxPacket).Get(), MEMBERID_NIL, &help);
  EXPECT_EQ(help, "CoDaxPacket Class");
}

TEST(OrvDaxTypeLibTest, CoclassesHaveTheirDefaultInterfaces) {
  struct Case {
    const CLSID* clsid;
    const char* itf;
    bool hidden;
  } cases[] = {
      {&CLSID_CoDaxPacket, "IDaxPacket", false},
      {&CLSID_CoDaxPacketAttributes, "IDaxPacketAttributes", false},
      {&CLSID_CoDaxPacketCollection, "IDaxPacketCollection", false},
      {&CLSID_CoDaxDocumentSummary, "IDaxDocumentSummary", false},
      {&CLSID_CoDaxNode, "IDaxNode", false},
      {&CLSID_CoDaxNodeSelector, "IDaxNodeSelector", true},
      {&CLSID_CoDaxNodeOrdinal, "IDaxNodeOrdinal", false},
      {&CLSID_CoDaxDocument, "IDaxDocument", false},
      {&CLSID_CoDaxBrowser, "IDaxBrowser", false},
      {&CLSID_CoDaxFormSubmission, "IDaxFormSubmission", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.itf);
    ComPtr<ITypeInfo> info = InfoOf(*c.clsid);
    TYPEATTR* a = nullptr;
    ASSERT_EQ(info->GetTypeAttr(&a), S_OK);
    EXPECT_TRUE(a->wTypeFlags & TYPEFLAG_FCANCREATE);
    EXPECT_EQ((a->wTypeFlags & TYPEFLAG_FHIDDEN) != 0, c.hidden);
    const WORD impl = a->cImplTypes;
    info->ReleaseTypeAttr(a);
    INT flags = 0;
    ASSERT_EQ(info->GetImplTypeFlags(0, &flags), S_OK);
    EXPECT_EQ(flags, IMPLTYPEFLAG_FDEFAULT);
    HREFTYPE href = 0;
    ComPtr<ITypeInfo> itf;
    ASSERT_EQ(info->GetRefTypeOfImplType(0, &href), S_OK);
    ASSERT_EQ(info->GetRefTypeInfo(href, itf.Out()), S_OK);
    EXPECT_EQ(Name(itf.Get(), MEMBERID_NIL), c.itf);
    EXPECT_EQ(impl, c.clsid == &CLSID_CoDaxBrowser ? 2 : 1);
  }
  ComPtr<ITypeInfo> browser = InfoOf(CLSID_CoDaxBrowser);
  INT flags = 0;
  ASSERT_EQ(browser->GetImplTypeFlags(1, &flags), S_OK);
  EXPECT_EQ(flags, IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE);
}

TEST(OrvDaxTypeLibTest, EventDispinterfaceKeepsItsDeclarationOrder) {
  ComPtr<ITypeInfo> events = InfoOf(DIID_DDaxBrowserEvents);
  const std::vector<std::pair<DISPID, std::string>> expected = {
      {1, "Error"},      {2, "KeyDown"},       {3, "KeyUp"},           {4, "MouseClick"}, {5, "MouseDown"},
      {7, "MouseUp"},    {6, "MouseMove"},     {8, "NewDocuments"},    {9, "PacketsReady"}, {10, "NewPOR"},
      {11, "LocalNavigation"}, {12, "Unload"}, {13, "WindowClosing"}, {14, "RunRequest"}, {15, "SpeakEmbedded"}};
  TYPEATTR* a = nullptr;
  ASSERT_EQ(events->GetTypeAttr(&a), S_OK);
  EXPECT_EQ(a->wTypeFlags & TYPEFLAG_FDUAL, 0);
  ASSERT_EQ(a->cFuncs, expected.size());
  events->ReleaseTypeAttr(a);
  for (UINT i = 0; i < expected.size(); ++i) {
    FUNCDESC* f = nullptr;
    ASSERT_EQ(events->GetFuncDesc(i, &f), S_OK);
    EXPECT_EQ(f->memid, expected[i].first);
    EXPECT_EQ(Name(events.Get(), f->memid), expected[i].second);
    if (expected[i].second == "PacketsReady") {
      EXPECT_EQ(f->cParams, 3);
      EXPECT_EQ(f->lprgelemdescParam[1].tdesc.vt, VT_DISPATCH);
    }
    if (expected[i].second == "SpeakEmbedded") {
      EXPECT_EQ(f->lprgelemdescParam[0].paramdesc.wParamFlags, PARAMFLAG_FIN | PARAMFLAG_FOUT);
    }
    events->ReleaseFuncDesc(f);
  }
}

TEST(OrvDaxTypeLibTest, EnumerationsCarryTheirValues) {
  ITypeLib* lib = OrvDaxTypeLib().Get();
  auto valueOf = [&](const char* type, const char* name, size_t* count = nullptr) -> LONG {
    for (UINT t = 0; t < lib->GetTypeInfoCount(); ++t) {
      ComPtr<ITypeInfo> info;
      lib->GetTypeInfo(t, info.Out());
      if (Name(info.Get(), MEMBERID_NIL) != type) continue;
      TYPEATTR* a = nullptr;
      info->GetTypeAttr(&a);
      const WORD vars = a->cVars;
      info->ReleaseTypeAttr(a);
      if (count) *count = vars;
      for (UINT i = 0; i < vars; ++i) {
        VARDESC* v = nullptr;
        info->GetVarDesc(i, &v);
        const LONG value = v->lpvarValue->lVal;
        const bool match = Name(info.Get(), v->memid) == name;
        info->ReleaseVarDesc(v);
        if (match) return value;
      }
    }
    ADD_FAILURE() << type << "." << name << " not found";
    return -99;
  };
  size_t tags = 0, messages = 0;
  EXPECT_EQ(valueOf("TAG_ENUM", "DAX_INVALID", &tags), -1);
  EXPECT_EQ(tags, 97u);
  EXPECT_EQ(valueOf("TAG_ENUM", "DAX_ODE"), 19);
  EXPECT_EQ(valueOf("TAG_ENUM", "DAX_TEXT"), 83);
  EXPECT_EQ(valueOf("TAG_ENUM", "DAX_XMP"), 94);
  EXPECT_EQ(valueOf("TAG_ENUM", "DAX_ORVZELBR"), 95);
  EXPECT_EQ(valueOf("DAX_MSGID", "DAXMSG_EMPTY_ALT_APPLET", &messages), 139);
  EXPECT_EQ(messages, 149u);
  EXPECT_EQ(valueOf("DAX_MSGID", "DAXMSG_ABBREV_RENDER"), 140);
  EXPECT_EQ(valueOf("DAX_MSGID", "DAXMSG_LAST"), 148);
  EXPECT_EQ(valueOf("DAXERR", "DAXERR_Internal_Fail"), -1);
  EXPECT_EQ(valueOf("DAXERR", "DAXERR_NoMatchingNode"), 33);
  EXPECT_EQ(valueOf("DAX_INT_SETTING", "PLAY_RATE"), 6);
  EXPECT_EQ(valueOf("DAX_STRING_SETTING", "DAX_STR_LAST"), 12);
  EXPECT_EQ(valueOf("ELTCLASS", "ELTCLASS_UL"), 31);
  EXPECT_EQ(valueOf("DAXNAVATRDIRECTION", "DAXNAV_ATR_LAST"), 17);
  // The C++ declarations carry the same values.
  static_assert(DAX_ORVZELBR == 95 && DAX_TEXT == 83 && DAXMSG_EVENT_RENDER == 147 && DAX_LAST_BOOL == 13);
}

TEST(OrvDaxTypeLibTest, ListingLeavesOutWhatIsHidden) {
  const std::string listing = ListTypeLibrary(OrvDaxTypeLib().Get());
  for (const char* shown : {"library OrvDaxLib", "interface IDaxPacket", "dispinterface DDaxBrowserEvents",
                            "PlayRate", "TABLE_ROWS_THRESHOLD", "RenderPhrase", "IsAllowShowChildren",
                            "DAXMSG_EVENT_RENDER", "coclass CoDaxBrowser"})
    EXPECT_THAT(listing, HasSubstr(shown));
  for (const char* hidden : {"NodeSelector", "GetNodeProxy", "Adaptee", "GetPacket", "_NewEnum", "RunPdfSubmission",
                             "_Fire", "PLAY_RATE"})
    EXPECT_THAT(listing, Not(HasSubstr(hidden)));
}

// ---- Hidden members still bind --------------------------------------------------------------------------------

class Packet : public Implements<Dispatch<IDaxPacket, OrvDaxTypeLib>> {
 public:
  STDMETHODIMP get_Lang(LONG* v) override { return *v = lang_, S_OK; }
  STDMETHODIMP put_Lang(LONG v) override { return lang_ = v, S_OK; }
  STDMETHODIMP get_Start(LONG*) override { return E_NOTIMPL; }
  STDMETHODIMP put_Start(LONG) override { return E_NOTIMPL; }
  STDMETHODIMP get_Length(LONG*) override { return E_NOTIMPL; }
  STDMETHODIMP put_Length(LONG) override { return E_NOTIMPL; }
  STDMETHODIMP get_Text(BSTR*) override { return E_NOTIMPL; }
  STDMETHODIMP put_Text(BSTR) override { return E_NOTIMPL; }
  STDMETHODIMP get_Attributes(IDispatch**) override { return E_NOTIMPL; }
  STDMETHODIMP put_Attributes(IDispatch*) override { return E_NOTIMPL; }
  STDMETHODIMP get_Node(IDispatch**) override { return E_NOTIMPL; }
  STDMETHODIMP put_Node(IDispatch*) override { return E_NOTIMPL; }
  STDMETHODIMP GetNodeProxy(IUnknown** proxy) override { return QueryInterface(IID_IUnknown, reinterpret_cast<void**>(proxy)); }
  STDMETHODIMP get_StartRenderableTxt(LONG*) override { return E_NOTIMPL; }
  STDMETHODIMP put_StartRenderableTxt(LONG) override { return E_NOTIMPL; }
  STDMETHODIMP get_EndRenderableTxt(LONG* v) override { return *v = 9, S_OK; }
  STDMETHODIMP put_EndRenderableTxt(LONG) override { return E_NOTIMPL; }

 private:
  LONG lang_ = 0;
};

class Selector : public Implements<Dispatch<IDaxNodeSelector, OrvDaxTypeLib>> {
 public:
  STDMETHODIMP GetAttributeString(BSTR, BSTR*) override { return E_NOTIMPL; }
  STDMETHODIMP GetIHTMLDOMNode(IDispatch**) override { return E_NOTIMPL; }
  STDMETHODIMP GetDaxDocument(IDispatch**) override { return E_NOTIMPL; }
  STDMETHODIMP GetIHTMLElement(IDispatch**) override { return E_NOTIMPL; }
  STDMETHODIMP get_Language(LONG*) override { return E_NOTIMPL; }
  STDMETHODIMP get_TagEnum(TAG_ENUM* v) override { return *v = static_cast<TAG_ENUM>(96), S_OK; }  // RUBY
  STDMETHODIMP get_TagName(BSTR*) override { return E_NOTIMPL; }
  STDMETHODIMP IsRenderable(LONG*) override { return E_NOTIMPL; }
  STDMETHODIMP IsVisible(LONG*) override { return E_NOTIMPL; }
  STDMETHODIMP IsEqual(IDispatch*, LONG*) override { return E_NOTIMPL; }
  STDMETHODIMP IsAncestorTag(TAG_ENUM tag, LONG* v) override { return *v = tag == DAX_BODY, S_OK; }
  STDMETHODIMP get_Adaptee(IUnknown** v) override { return adaptee_.CopyTo(v); }
  STDMETHODIMP put_Adaptee(IUnknown* v) override { return adaptee_ = v, S_OK; }
  STDMETHODIMP get_StyleAttribute(BSTR, BSTR*) override { return E_NOTIMPL; }
  STDMETHODIMP put_StyleAttribute(BSTR, BSTR) override { return E_NOTIMPL; }
  STDMETHODIMP GetAttributeLong(BSTR, LONG* v) override { return *v = 5, S_OK; }

 private:
  ComPtr<IUnknown> adaptee_;
};

HRESULT Invoke(IDispatch* d, DISPID id, WORD flags, std::vector<ComVariant> args, ComVariant* result) {
  std::vector<VARIANT> rg(args.rbegin(), args.rend());
  DISPID put = DISPID_PROPERTYPUT;
  const bool isPut = flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF);
  DISPPARAMS p{rg.data(), isPut ? &put : nullptr, static_cast<UINT>(rg.size()), isPut ? 1u : 0u};
  return d->Invoke(id, IID_NULL, 0, flags, &p, result, nullptr, nullptr);
}

DISPID IdOf(IDispatch* d, const char16_t* name) {
  LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
  DISPID id = DISPID_UNKNOWN;
  EXPECT_EQ(d->GetIDsOfNames(IID_NULL, names, 1, 0, &id), S_OK) << BstrToUtf8(const_cast<BSTR>(name));
  return id;
}

TEST(OrvDaxTypeLibTest, HiddenMembersAndTheHiddenInterfaceStillBind) {
  ComPtr<Packet> packet = Make<Packet>();
  ComPtr<IDispatch> pd;
  ASSERT_EQ(packet.As(&pd), S_OK);
  EXPECT_EQ(IdOf(pd, u"GetNodeProxy"), 7);
  ComVariant result;
  ASSERT_EQ(Invoke(pd, 7, DISPATCH_METHOD, {}, &result), S_OK);
  ASSERT_EQ(result.vt, VT_UNKNOWN);
  EXPECT_TRUE(packet.IsSameObject(result.punkVal));
  result.Clear();
  ASSERT_EQ(Invoke(pd, IdOf(pd, u"lang"), DISPATCH_PROPERTYPUT, {ComVariant(1031)}, nullptr), S_OK);
  ASSERT_EQ(Invoke(pd, 1, DISPATCH_PROPERTYGET, {}, &result), S_OK);
  EXPECT_EQ(result.lVal, 1031);
  // Through the slot as well.
  ComPtr<IDaxPacket> byVtable;
  ASSERT_EQ(packet.As(&byVtable), S_OK);
  LONG end = 0;
  EXPECT_EQ(byVtable->get_EndRenderableTxt(&end), S_OK);
  EXPECT_EQ(end, 9);

  ComPtr<Selector> selector = Make<Selector>();
  ComPtr<IDispatch> sd;
  ASSERT_EQ(selector.As(&sd), S_OK);
  ComPtr<ITypeInfo> info;
  ASSERT_EQ(sd->GetTypeInfo(0, 0, info.Out()), S_OK);
  EXPECT_EQ(Name(info.Get(), MEMBERID_NIL), "IDaxNodeSelector");
  EXPECT_EQ(IdOf(sd, u"Adaptee"), 12);
  ASSERT_EQ(Invoke(sd, 12, DISPATCH_PROPERTYPUT, {ComVariant(static_cast<IUnknown*>(packet.Get()))}, nullptr), S_OK);
  ASSERT_EQ(Invoke(sd, 12, DISPATCH_PROPERTYGET, {}, &result), S_OK);
  EXPECT_TRUE(packet.IsSameObject(result.punkVal));
  result.Clear();
  // A tag outside TAG_ENUM (RUBY, 96) passes through unchanged.
  ASSERT_EQ(Invoke(sd, IdOf(sd, u"TagEnum"), DISPATCH_PROPERTYGET, {}, &result), S_OK);
  EXPECT_EQ(result.lVal, 96);
  ASSERT_EQ(Invoke(sd, 11, DISPATCH_METHOD, {ComVariant(static_cast<LONG>(DAX_BODY))}, &result), S_OK);
  EXPECT_EQ(result.lVal, 1);
  selector->put_Adaptee(nullptr);
}

}  // namespace
