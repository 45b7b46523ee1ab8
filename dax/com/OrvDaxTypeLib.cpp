#include "dax/com/OrvDaxTypeLib.h"

using namespace zelora::com::tlb;

namespace {

// Help strings: "property X" or "method X", by the member's kind.
Member Helped(Member m) {
  const auto& row = m.rows.front();
  return m.Help((row.kind == INVOKE_FUNC ? "method " : "property ") + row.name);
}

template <class I, class G, class P>
Member Rw(DISPID id, const char* name, G get, P put, std::initializer_list<const char*> index = {}) {
  return Helped(Prop(id, name, get, put, index));
}
template <class G>
Member Ro(DISPID id, const char* name, G get, std::initializer_list<const char*> params = {}) {
  return Helped(PropGet(id, name, get, params));
}
template <class F>
Member Fn(DISPID id, const char* name, F fn, std::initializer_list<const char*> params = {}) {
  return Helped(Method(id, name, fn, params));
}
Member Ev(DISPID id, const char* name, std::initializer_list<ArgSpec> args = {}) {
  return Helped(DispMethod(id, name, args));
}

Coclass Class(REFCLSID clsid, const char* name, const char* itf) {
  return Coclass(clsid, name).Help(std::string(name) + " Class").Default(itf);
}
template <class I>
Interface Itf(const char* name) {
  return Dual<I>(name).Help(std::string(name) + " Interface");
}

}  // namespace

Library OrvDaxTypeLibTables() {
  Library lib(LIBID_OrvDaxLib, "OrvDaxLib", 1, 0);
  lib.Lcid(0x0409).Help("Orv Daxwerk 1.0 Type Library");

  lib.Add(Class(CLSID_CoDaxPacket, "CoDaxPacket", "IDaxPacket"));
  lib.Add(Itf<IDaxPacket>("IDaxPacket").Members({
      Rw<IDaxPacket>(1, "Lang", &IDaxPacket::get_Lang, &IDaxPacket::put_Lang),
      Rw<IDaxPacket>(2, "Start", &IDaxPacket::get_Start, &IDaxPacket::put_Start),
      Rw<IDaxPacket>(3, "Length", &IDaxPacket::get_Length, &IDaxPacket::put_Length),
      Rw<IDaxPacket>(4, "Text", &IDaxPacket::get_Text, &IDaxPacket::put_Text),
      Rw<IDaxPacket>(5, "Attributes", &IDaxPacket::get_Attributes, &IDaxPacket::put_Attributes),
      Rw<IDaxPacket>(6, "Node", &IDaxPacket::get_Node, &IDaxPacket::put_Node),
      Fn(7, "GetNodeProxy", &IDaxPacket::GetNodeProxy, {"[out,retval] punkProxy"}).Hidden(),
      Rw<IDaxPacket>(8, "StartRenderableTxt", &IDaxPacket::get_StartRenderableTxt, &IDaxPacket::put_StartRenderableTxt),
      Rw<IDaxPacket>(9, "EndRenderableTxt", &IDaxPacket::get_EndRenderableTxt, &IDaxPacket::put_EndRenderableTxt),
  }));

  using IPA = IDaxPacketAttributes;
  lib.Add(Class(CLSID_CoDaxPacketAttributes, "CoDaxPacketAttributes", "IDaxPacketAttributes"));
  lib.Add(Itf<IPA>("IDaxPacketAttributes").Members({
      Rw<IPA>(1, "VisitedLink", &IPA::get_VisitedLink, &IPA::put_VisitedLink),
      Rw<IPA>(2, "Link", &IPA::get_Link, &IPA::put_Link),
      Rw<IPA>(3, "ListItem", &IPA::get_ListItem, &IPA::put_ListItem),
      Rw<IPA>(4, "MetaText", &IPA::get_MetaText, &IPA::put_MetaText),
      Rw<IPA>(5, "Header", &IPA::get_Header, &IPA::put_Header),
      Rw<IPA>(6, "Item", &IPA::get_Item, &IPA::put_Item),
      Rw<IPA>(7, "SearchResult", &IPA::get_SearchResult, &IPA::put_SearchResult),
      Rw<IPA>(8, "ELTCLASS", &IPA::get_ELTCLASS, &IPA::put_ELTCLASS).Help("property EltClass"),
      Fn(9, "IsEqual", &IPA::IsEqual, {"[in] rhs", "[out,retval] result"}),
      Rw<IPA>(10, "LinkHref", &IPA::get_LinkHref, &IPA::put_LinkHref),
      Rw<IPA>(11, "ActivateableEvents", &IPA::get_ActivateableEvents, &IPA::put_ActivateableEvents),
      Rw<IPA>(12, "BlankBefore", &IPA::get_BlankBefore, &IPA::put_BlankBefore),
  }));
  lib.Add(Enum<ELTCLASS>("ELTCLASS", {
      {"ELTCLASS_DEFAULT", 0}, {"ELTCLASS_AREA", 1}, {"ELTCLASS_EmbededObject", 2}, {"ELTCLASS_BUTTON", 3},
      {"ELTCLASS_CAPTION", 4}, {"ELTCLASS_DD", 5}, {"ELTCLASS_DL", 6}, {"ELTCLASS_DT", 7}, {"ELTCLASS_FORM", 8},
      {"ELTCLASS_Heading", 9}, {"ELTCLASS_IMG", 10}, {"ELTCLASS_LI", 11}, {"ELTCLASS_INPUT_Button", 12},
      {"ELTCLASS_INPUT_Checkbox", 13}, {"ELTCLASS_INPUT_File", 14}, {"ELTCLASS_INPUT_Image", 15},
      {"ELTCLASS_INPUT_Password", 16}, {"ELTCLASS_INPUT_Radio", 17}, {"ELTCLASS_INPUT_Reset", 18},
      {"ELTCLASS_INPUT_Submit", 19}, {"ELTCLASS_INPUT_Text", 20}, {"ELTCLASS_LABEL", 21}, {"ELTCLASS_MAP", 22},
      {"ELTCLASS_OL", 23}, {"ELTCLASS_OPTION", 24}, {"ELTCLASS_SELECT", 25}, {"ELTCLASS_TABLE", 26},
      {"ELTCLASS_TD", 27}, {"ELTCLASS_TH", 28}, {"ELTCLASS_TR", 29}, {"ELTCLASS_TEXTAREA", 30}, {"ELTCLASS_UL", 31},
  }));

  using IPC = IDaxPacketCollection;
  lib.Add(Class(CLSID_CoDaxPacketCollection, "CoDaxPacketCollection", "IDaxPacketCollection"));
  lib.Add(Itf<IPC>("IDaxPacketCollection").Members({
      Fn(1, "Item", &IPC::Item, {"[in] index", "[out,retval] pItem"}),
      Ro(2, "Count", &IPC::get_Count),
      Fn(3, "Add", &IPC::Add, {"[in] pNewPacket"}),
      Fn(4, "Remove", &IPC::Remove, {"[in] index"}),
      Fn(5, "FindNode", &IPC::FindNode, {"[in] pNode", "[in] beginIndex", "[out,retval] index"}),
      Fn(6, "Join", &IPC::Join, {"[in] pColl"}),
      Fn(7, "RemoveAll", &IPC::RemoveAll),
      Fn(8, "GetPacket", &IPC::GetPacket, {"[in] index", "[out,retval] pPacket"}).Hidden(),
      Ro(DISPID_NEWENUM, "_NewEnum", &IPC::get__NewEnum).Restricted(),
  }));

  using IDS = IDaxDocumentSummary;
  lib.Add(Class(CLSID_CoDaxDocumentSummary, "CoDaxDocumentSummary", "IDaxDocumentSummary"));
  lib.Add(Itf<IDS>("IDaxDocumentSummary").Members({
      Rw<IDS>(1, "ParentFrame", &IDS::get_ParentFrame, &IDS::put_ParentFrame),
      Rw<IDS>(2, "Controls", &IDS::get_Controls, &IDS::put_Controls),
      Rw<IDS>(3, "Items", &IDS::get_Items, &IDS::put_Items),
      Rw<IDS>(4, "Forms", &IDS::get_Forms, &IDS::put_Forms),
      Rw<IDS>(5, "Frames", &IDS::get_Frames, &IDS::put_Frames),
      Rw<IDS>(6, "Headers", &IDS::get_Headers, &IDS::put_Headers),
      Rw<IDS>(7, "Links", &IDS::get_Links, &IDS::put_Links),
      Rw<IDS>(8, "Tables", &IDS::get_Tables, &IDS::put_Tables),
      Rw<IDS>(9, "Title", &IDS::get_Title, &IDS::put_Title),
      Fn(10, "Combine", &IDS::Combine, {"[in] pdisp"}),
      Fn(11, "MakeSummary", &IDS::MakeSummary, {"[in] pdisp"}),
  }));

  lib.Add(Class(CLSID_CoDaxNode, "CoDaxNode", "IDaxNode"));
  lib.Add(Itf<IDaxNode>("IDaxNode").Members({
      Fn(1, "Activate", &IDaxNode::Activate, {"[in] kCombo"}),
      Rw<IDaxNode>(2, "Text", &IDaxNode::get_Text, &IDaxNode::put_Text),
      Fn(3, "GetAttributes", &IDaxNode::GetAttributes, {"[out,retval] pdispAttrib"}),
      Fn(4, "GetRenderableCount", &IDaxNode::GetRenderableCount, {"[in] rc", "[out,retval] result"}),
      Fn(5, "Highlight", &IDaxNode::Highlight, {"[in] offset"}),
      Fn(6, "IsActivateable", &IDaxNode::IsActivateable, {"[in] kCombo", "[out,retval] result"}),
      Fn(7, "RenderPhrase", &IDaxNode::RenderPhrase, {"[in] rc", "[in] index", "[out,retval] bstrRendering"})
          .Help("method Render"),
      Fn(8, "WhereAmI", &IDaxNode::WhereAmI, {"[in] bTerse", "[out,retval] bstrWAI"}),
      Fn(9, "IsEqual", &IDaxNode::IsEqual, {"[in] pdisp", "[out,retval] result"}),
      Fn(10, "IsValid", &IDaxNode::IsValid, {"[out,retval] result"}),
      Ro(11, "NodeSelector", &IDaxNode::get_NodeSelector).Hidden(),
      Fn(12, "IsRenderable", &IDaxNode::IsRenderable, {"[out,retval] result"}),
      Rw<IDaxNode>(13, "Adaptee", &IDaxNode::get_Adaptee, &IDaxNode::put_Adaptee).Hidden(),
      Fn(14, "Render", &IDaxNode::Render, {"[out,retval] bstrRendering"}),
      Fn(15, "CreateNodeOrdinal", &IDaxNode::CreateNodeOrdinal, {"[out,retval] pdispNodeOrdinal"}),
      Fn(16, "CreateEventObj", &IDaxNode::CreateEventObj, {"[out,retval] pdispHTMLEvents2"}),
      Fn(17, "FireEvent", &IDaxNode::FireEvent, {"[in] eventMask", "[in] pHTMLEventObj"}),
      Ro(18, "Label", &IDaxNode::get_Label),
      Rw<IDaxNode>(19, "NodeOffset", &IDaxNode::get_NodeOffset, &IDaxNode::put_NodeOffset),
      Fn(20, "IsAllowShowChildren", &IDaxNode::IsAllowShowChildren, {"result"}),
      Fn(21, "EnableShowChildren", &IDaxNode::EnableShowChildren, {"bShow"}),
      Fn(22, "IsDisabled", &IDaxNode::IsDisabled, {"[out,retval] result"}),
      Fn(23, "IsReadOnly", &IDaxNode::IsReadOnly, {"[out,retval] result"}),
  }));
  lib.Add(Enum<DAXKEY_COMBO>("DAXKEY_COMBO", {{"DAXKEY_NONE", 0}, {"DAXKEY_CONTROL", 1}}));
  lib.Add(Enum<DAXCTX>("DAXCTX", {{"DAXCTX_DEFAULT", 1}, {"DAXCTX_JUMPF", 2}, {"DAXCTX_JUMPB", 3},
                                   {"DAXCTX_JUMPTABLE", 4}, {"DAXCTX_PLAY", 5}, {"DAXCTX_LINK", 6}}));

  using INS = IDaxNodeSelector;
  lib.Add(Class(CLSID_CoDaxNodeSelector, "CoDaxNodeSelector", "IDaxNodeSelector").Hidden());
  lib.Add(Itf<INS>("IDaxNodeSelector").Hidden().Members({
      Fn(1, "GetAttributeString", &INS::GetAttributeString, {"[in] name", "[out,retval] value"}),
      Fn(2, "GetIHTMLDOMNode", &INS::GetIHTMLDOMNode, {"[out,retval] pdisp"}),
      Fn(3, "GetDaxDocument", &INS::GetDaxDocument, {"[out,retval] pdisp"}),
      Fn(4, "GetIHTMLElement", &INS::GetIHTMLElement, {"[out,retval] pdisp"}),
      Ro(5, "Language", &INS::get_Language),
      Ro(6, "TagEnum", &INS::get_TagEnum),
      Ro(7, "TagName", &INS::get_TagName),
      Fn(8, "IsRenderable", &INS::IsRenderable, {"[out,retval] result"}),
      Fn(9, "IsVisible", &INS::IsVisible, {"[out,retval] result"}),
      Fn(10, "IsEqual", &INS::IsEqual, {"[in] pdisp", "[out,retval] result"}),
      Fn(11, "IsAncestorTag", &INS::IsAncestorTag, {"[in] TagEnum", "[out,retval] result"}),
      Rw<INS>(12, "Adaptee", &INS::get_Adaptee, &INS::put_Adaptee).Hidden(),
      Fn(13, "get_StyleAttribute", &INS::get_StyleAttribute, {"strName", "[out,retval] strVal"}),
      Fn(14, "put_StyleAttribute", &INS::put_StyleAttribute, {"strName", "[in] strVal"}),
      Fn(15, "GetAttributeLong", &INS::GetAttributeLong, {"[in] name", "[out] value"}),
  }));
  lib.Add(Enum<TAG_ENUM>("TAG_ENUM", {
      {"DAX_INVALID", -1}, {"DAX_UNKNOWN", 0}, {"DAX_A", 1}, {"DAX_ABBR", 2}, {"DAX_ACRONYM", 3}, {"DAX_ADDRESS", 4},
      {"DAX_APPLET", 5}, {"DAX_AREA", 6}, {"DAX_B", 7}, {"DAX_BASE", 8}, {"DAX_BASEFONT", 9}, {"DAX_BDO", 10},
      {"DAX_BIG", 11}, {"DAX_BLOCKQUOTE", 12}, {"DAX_BODY", 13}, {"DAX_BR", 14}, {"DAX_BUTTON", 15},
      {"DAX_CAPTION", 16}, {"DAX_CENTER", 17}, {"DAX_CITE", 18}, {"DAX_ODE", 19}, {"DAX_COL", 20},
      {"DAX_COLGROUP", 21}, {"DAX_DD", 22}, {"DAX_DEL", 23}, {"DAX_DFN", 24}, {"DAX_DIR", 25}, {"DAX_DIV", 26},
      {"DAX_DL", 27}, {"DAX_DT", 28}, {"DAX_EM", 29}, {"DAX_EMBED", 30}, {"DAX_FIELDSET", 31}, {"DAX_FONT", 32},
      {"DAX_FORM", 33}, {"DAX_FRAME", 34}, {"DAX_FRAMESET", 35}, {"DAX_H1", 36}, {"DAX_H2", 37}, {"DAX_H3", 38},
      {"DAX_H4", 39}, {"DAX_H5", 40}, {"DAX_H6", 41}, {"DAX_HEAD", 42}, {"DAX_HR", 43}, {"DAX_HTML", 44},
      {"DAX_I", 45}, {"DAX_IFRAME", 46}, {"DAX_IMG", 47}, {"DAX_INPUT", 48}, {"DAX_INS", 49}, {"DAX_ISINDEX", 50},
      {"DAX_KBD", 51}, {"DAX_LABEL", 52}, {"DAX_LEGEND", 53}, {"DAX_LI", 54}, {"DAX_LINK", 55}, {"DAX_MAP", 56},
      {"DAX_MENU", 57}, {"DAX_META", 58}, {"DAX_NOFRAMES", 59}, {"DAX_NOSCRIPT", 60}, {"DAX_OBJECT", 61},
      {"DAX_OL", 62}, {"DAX_OPTGROUP", 63}, {"DAX_OPTION", 64}, {"DAX_P", 65}, {"DAX_PARAM", 66}, {"DAX_PRE", 67},
      {"DAX_Q", 68}, {"DAX_S", 69}, {"DAX_SAMP", 70}, {"DAX_SCRIPT", 71}, {"DAX_SELECT", 72}, {"DAX_SMALL", 73},
      {"DAX_SPAN", 74}, {"DAX_STRIKE", 75}, {"DAX_STRONG", 76}, {"DAX_STYLE", 77}, {"DAX_SUB", 78}, {"DAX_SUP", 79},
      {"DAX_TABLE", 80}, {"DAX_TBODY", 81}, {"DAX_TD", 82}, {"DAX_TEXT", 83}, {"DAX_TEXTAREA", 84}, {"DAX_TFOOT", 85},
      {"DAX_TH", 86}, {"DAX_THEAD", 87}, {"DAX_TITLE", 88}, {"DAX_TR", 89}, {"DAX_TT", 90}, {"DAX_U", 91},
      {"DAX_UL", 92}, {"DAX_VAR", 93}, {"DAX_XMP", 94}, {"DAX_ORVZELBR", 95},
  }));

  using INO = IDaxNodeOrdinal;
  lib.Add(Class(CLSID_CoDaxNodeOrdinal, "CoDaxNodeOrdinal", "IDaxNodeOrdinal"));
  lib.Add(Itf<INO>("IDaxNodeOrdinal").Members({
      Ro(1, "index", &INO::get_index, {"[in] option"}).Help("property Index"),
      Fn(2, "Compare", &INO::Compare, {"[in] pdisp", "[out,retval] result"}),
      Rw<INO>(3, "Adaptee", &INO::get_Adaptee, &INO::put_Adaptee).Hidden(),
  }));

  using IDD = IDaxDocument;
  lib.Add(Class(CLSID_CoDaxDocument, "CoDaxDocument", "IDaxDocument"));
  lib.Add(Itf<IDD>("IDaxDocument").Members({
      Rw<IDD>(1, "Adaptee", &IDD::get_Adaptee, &IDD::put_Adaptee).Hidden(),
      Ro(7, "DocumentSummary", &IDD::get_DocumentSummary),
      Ro(8, "QuickSummary", &IDD::get_QuickSummary),
      Ro(9, "HTMLDocument2", &IDD::get_HTMLDocument2),
      Fn(10, "get_BodyStyleAttribute", &IDD::get_BodyStyleAttribute, {"strName", "[out,retval] strVal"}),
      Fn(11, "put_BodyStyleAttribute", &IDD::put_BodyStyleAttribute, {"strName", "[in] strVal"}),
  }));

  lib.Add(Dispinterface(DIID_DDaxBrowserEvents, "DDaxBrowserEvents").Help("DDaxBrowserEvents Interface").Members({
      Ev(1, "Error", {Arg<DAXERR>("[in] DAXERR")}),
      Ev(2, "KeyDown", {Arg<IDispatch*>("[in] eventObj")}),
      Ev(3, "KeyUp", {Arg<IDispatch*>("[in] eventObj")}),
      Ev(4, "MouseClick", {Arg<IDispatch*>("[in] eventObj")}),
      Ev(5, "MouseDown", {Arg<IDispatch*>("[in] eventObj")}),
      Ev(7, "MouseUp", {Arg<IDispatch*>("[in] eventObj")}),
      Ev(6, "MouseMove", {Arg<IDispatch*>("[in] eventObj")}),
      Ev(8, "NewDocuments", {Arg<BSTR>("[in] bstrURL")}),
      Ev(9, "PacketsReady", {Arg<INT>("[in] iCookie"), Arg<IDispatch*>("[in] pCollection"), Arg<INT>("[in] flags")}),
      Ev(10, "NewPOR"),
      Ev(11, "LocalNavigation"),
      Ev(12, "Unload"),
      Ev(13, "WindowClosing"),
      Ev(14, "RunRequest", {Arg<INT>("[in] milliseconds")}),
      Ev(15, "SpeakEmbedded", {Arg<LONG*>("[in,out] hwndObj")}),
  }));
  lib.Add(Enum<DAXERR>("DAXERR", {
      {"DAXERR_Internal_Fail", -1}, {"DAXERR_None", 0}, {"DAXERR_NAV_NoCurrent", 1},
      {"DAXERR_NAV_NoCurrentLink", 2}, {"DAXERR_NAV_NoCurrentTable", 3}, {"DAXERR_NAV_NoCurrentHeading", 4},
      {"DAXERR_NAV_NoCurrentFormControl", 5}, {"DAXERR_NAV_EndOfPage", 6}, {"DAXERR_NAV_TopOfPage", 7},
      {"DAXERR_NAV_NoNext", 8}, {"DAXERR_NAV_NoPrev", 9}, {"DAXERR_NAV_NoneExist", 10},
      {"DAXERR_ATR_EdgeRight", 11}, {"DAXERR_ATR_EdgeLeft", 12}, {"DAXERR_ATR_EdgeTop", 13},
      {"DAXERR_ATR_EdgeBottom", 14}, {"DAXERR_HTMLIDNotFound", 15}, {"DAXERR_DocCreateFail", 16},
      {"DAXERR_NoDocument", 17}, {"DAXERR_DOMMutated", 18}, {"DAXERR_EmptyPage", 19}, {"DAXERR_BadNode", 20},
      {"DAXERR_BadOffset", 21}, {"DAXERR_FormNotEntry", 22}, {"DAXERR_SearchNotFound", 23},
      {"DAXERR_EmptyRange", 24}, {"DAXERR_NoMark", 25}, {"DAXERR_InATRMode", 26}, {"DAXERR_NotInATRMode", 27},
      {"DAXERR_EmptyJumpHistory", 28}, {"DAXERR_ListenerNotFound", 29}, {"DAXERR_BadFrameNumber", 30},
      {"DAXERR_NoListeners", 31}, {"DAXERR_Timeout", 32}, {"DAXERR_NoMatchingNode", 33},
  }));

  using IB = IDaxBrowser;
  lib.Add(Class(CLSID_CoDaxBrowser, "CoDaxBrowser", "IDaxBrowser").DefaultSource("DDaxBrowserEvents"));
  lib.Add(Itf<IB>("IDaxBrowser").Members({
      Rw<IB>(1, "WebBrowser", &IB::get_WebBrowser, &IB::put_WebBrowser),
      Ro(2, "DaxDocument", &IB::get_DaxDocument),
      Fn(3, "CreateDocuments", &IB::CreateDocuments),
      Rw<IB>(5, "CurrentFrame", &IB::get_CurrentFrame, &IB::put_CurrentFrame),
      Fn(8, "DestroyDocuments", &IB::DestroyDocuments),
      Fn(9, "NextFrame", &IB::NextFrame, {"[in] pDirection"}),
      Fn(10, "ActivateLink", &IB::ActivateLink, {"[in] pKeyCombination"}),
      Fn(14, "MovePorToRenderable", &IB::MovePorToRenderable),
      Fn(15, "MovePorToUndoJump", &IB::MovePorToUndoJump),
      Fn(17, "RunFormSubmission", &IB::RunFormSubmission, {"[in] fsForm", "[in] submitString"}),
      Fn(18, "ConfigureFormSubmission", &IB::ConfigureFormSubmission, {"[out,retval] fsForm"}),
      Member(Method(19, "RunPdfSubmission", &IB::RunPdfSubmission, {"[in] submitString"})).Hidden(),
      Fn(20, "RenderJump", &IB::RenderJump, {"[in] direction", "[in] unit", "[out,retval] ppSeq"}),
      Fn(21, "RenderATRJump", &IB::RenderATRJump, {"[in] direction", "[out,retval] ppSeq"}),
      Fn(22, "RenderJump2", &IB::RenderJump2, {"[in] direction", "[in] unit", "[out,retval] ppSeq"}),
      Fn(23, "RenderWhereAmI", &IB::RenderWhereAmI, {"[out,retval] rString"}),
      Fn(26, "CoveringTitle", &IB::CoveringTitle, {"[in] nh", "[out,retval] rstrTitle"}),
      Fn(27, "GetPOR", &IB::GetPOR, {"[out] pNodeHandle", "[out] piOffset"}),
      Fn(28, "SetPOR", &IB::SetPOR, {"[in] crNodeHandle", "[in] iOffset"}),
      Fn(32, "Back", &IB::Back),
      Fn(33, "Forward", &IB::Forward),
      Fn(34, "Refresh", &IB::Refresh),
      Fn(35, "SetMark", &IB::SetMark),
      Fn(37, "CollectAllAsync", &IB::CollectAllAsync, {"[in] cookie"}),
      Fn(38, "CollectLinksAsync", &IB::CollectLinksAsync, {"[in] cookie"}),
      Fn(39, "CollectMarkAsync", &IB::CollectMarkAsync, {"[in] cookie"}),
      Fn(40, "PlayBegin", &IB::PlayBegin, {"[in] cookie", "[in] fromWhere"}),
      Fn(41, "RenderSearchAsync", &IB::RenderSearchAsync,
         {"[in] iCookie", "[in] Text", "[in] direction", "[in] bMatchCase", "[in] bFirstSearch"}),
      Fn(42, "Abort", &IB::Abort),
      Fn(43, "Run", &IB::Run),
      Fn(44, "IsWorkInProgress", &IB::IsWorkInProgress, {"[out,retval] retVal"}),
      Rw<IB>(46, "BoolSetting", &IB::get_BoolSetting, &IB::put_BoolSetting, {"[in] bSetting"}),
      Rw<IB>(47, "IntSetting", &IB::get_IntSetting, &IB::put_IntSetting, {"[in] iSetting"}),
      Rw<IB>(48, "StringSetting", &IB::get_StringSetting, &IB::put_StringSetting, {"[in] sSetting"}),
      Rw<IB>(49, "Message", &IB::get_Message, &IB::put_Message, {"[in] mSetting"}),
      Rw<IB>(50, "AdvTableReadingMode", &IB::get_AdvTableReadingMode, &IB::put_AdvTableReadingMode),
      Rw<IB>(51, "AdvTableReadingRoam", &IB::get_AdvTableReadingRoam, &IB::put_AdvTableReadingRoam),
      Rw<IB>(52, "DisplayNoAlt", &IB::get_DisplayNoAlt, &IB::put_DisplayNoAlt),
      Rw<IB>(53, "Highlighting", &IB::get_Highlighting, &IB::put_Highlighting),
      Rw<IB>(54, "HighlightStyle", &IB::get_HighlightStyle, &IB::put_HighlightStyle),
      Ro(55, "QuickSummary", &IB::get_QuickSummary),
      Member(Method(56, "_FireError", &IB::_FireError, {"[in] DAXERR"})).Hidden(),
      Member(Method(57, "_FireConsoleEvent", &IB::_FireConsoleEvent, {"[in] dispid", "eventObj"})).Hidden(),
      Member(Method(58, "_FireNewDocuments", &IB::_FireNewDocuments, {"[in] bstrURL"})).Hidden(),
      Member(Method(59, "_FirePacketsReady", &IB::_FirePacketsReady, {"[in] iCookie", "[in] pCollection", "[in] flags"}))
          .Hidden(),
      Member(Method(60, "_FireBrowserEvent", &IB::_FireBrowserEvent, {"[in] dispid"})).Hidden(),
      Member(Method(61, "_FireRunRequest", &IB::_FireRunRequest, {"[in] milliseconds"})).Hidden(),
      Rw<IB>(62, "PlayRate", &IB::get_PlayRate, &IB::put_PlayRate),
      Fn(63, "SetPORFromOrdinal", &IB::SetPORFromOrdinal, {"[in] pdispOrdinal"}),
      Ro(64, "BrowserAddress", &IB::get_BrowserAddress),
      Fn(65, "get_TableSummary", &IB::get_TableSummary, {"[out] numRows", "[out] numCols", "[out] curRow", "[out] curCol"}),
      Ro(66, "NumberOfDocuments", &IB::get_NumberOfDocuments),
      Fn(67, "InitializeForScripting", &IB::InitializeForScripting),
      Fn(68, "AddDocument", &IB::AddDocument, {"[in] pdispIHTMLDocument2"}),
      Fn(69, "JumpSelectOption", &IB::JumpSelectOption, {"[in] direction"}),
      Fn(70, "ResetPOR", &IB::ResetPOR, {"[in] direction"}),
      Member(Method(71, "_FireSpeakEmbedded", &IB::_FireSpeakEmbedded, {"[in] hwndObj"})).Hidden(),
      Fn(72, "RunImpliedSubmission", &IB::RunImpliedSubmission),
      Fn(73, "CollectEventHandlers", &IB::CollectEventHandlers, {"[out] eventMask"}),
      Fn(74, "get_ActivateableJSEvents", &IB::get_ActivateableJSEvents, {"[out] eventMask"}),
      Fn(75, "put_ActivateableJSEvents", &IB::put_ActivateableJSEvents, {"[in] eventMask"}),
      Fn(76, "IsProgrammaticEvent", &IB::IsProgrammaticEvent, {"[out,retval] retVal"}),
      Fn(77, "CollectAccesskeysAsync", &IB::CollectAccesskeysAsync, {"[in] cookie"}),
      Fn(78, "get_AccesskeysList", &IB::get_AccesskeysList, {"pVal"}),
      Fn(79, "ActivateAccesskeyNode", &IB::ActivateAccesskeyNode, {"[in] accesskey"}),
      Fn(80, "GetActivateableNode", &IB::GetActivateableNode, {"[out] pNodeHandle"}),
      Fn(81, "CollectSelectionAsync", &IB::CollectSelectionAsync, {"[in] cookie"}),
      Fn(82, "get_Selection", &IB::get_Selection, {"[out] selText"}),
      Fn(83, "MovePorToSelection", &IB::MovePorToSelection),
      Member(Method(84, "_FireMoveWindow", &IB::_FireMoveWindow, {"[in] x", "[in] y"})).Hidden(),
      Member(Method(85, "_FireResizeWindow", &IB::_FireResizeWindow, {"[in] cx", "[in] cy"})).Hidden(),
      Member(Method(86, "_FireSelectChange", &IB::_FireSelectChange)).Hidden(),
      Member(Method(87, "_FireSelectClose", &IB::_FireSelectClose)).Hidden(),
      Fn(88, "IsFrameSet", &IB::IsFrameSet, {"[out,retval] retVal"}),
      Fn(89, "IsTabIndexPresented", &IB::IsTabIndexPresented, {"[out,retval] retVal"}),
      Fn(90, "put_Selection", &IB::put_Selection, {"[in] pNodeBegin", "[in] iBegin", "[in] pNodeEnd", "[in] iEnd"}),
  }));
  lib.Add(Enum<DAXNAVDIRECTION>("DAXNAVDIRECTION", {
      {"DAXNAV_FIRST", 1}, {"DAXNAV_PREV10", 2}, {"DAXNAV_PREVIOUS", 3}, {"DAXNAV_CURRENT", 4}, {"DAXNAV_NEXT", 5},
      {"DAXNAV_NEXT10", 6}, {"DAXNAV_LAST", 7},
  }));
  lib.Add(Enum<DAXUNIT>("DAXUNIT", {
      {"DAXUNIT_BLOCK", 1}, {"DAXUNIT_HEADING", 2}, {"DAXUNIT_ITEM", 3}, {"DAXUNIT_LINK", 4},
      {"DAXUNIT_STRUCTURE", 5}, {"DAXUNIT_TABLE", 6}, {"DAXUNIT_FORMCONTROL", 7}, {"DAXUNIT_CHARACTER", 8},
      {"DAXUNIT_WORD", 9},
  }));
  lib.Add(Enum<DAXNAVATRDIRECTION>("DAXNAVATRDIRECTION", {
      {"DAXNAV_ATR_FIRST", 1}, {"DAXNAV_ATR_CURRENT", 2}, {"DAXNAV_ATR_LEFT", 3}, {"DAXNAV_ATR_RIGHT", 4},
      {"DAXNAV_ATR_UP", 5}, {"DAXNAV_ATR_DOWN", 6}, {"DAXNAV_ATR_SPANLEFT", 7}, {"DAXNAV_ATR_SPANRIGHT", 8},
      {"DAXNAV_ATR_SPANUP", 9}, {"DAXNAV_ATR_SPANDOWN", 10}, {"DAXNAV_ATR_EDGELEFT", 11},
      {"DAXNAV_ATR_EDGERIGHT", 12}, {"DAXNAV_ATR_EDGEUP", 13}, {"DAXNAV_ATR_EDGEDOWN", 14},
      {"DAXNAV_ATR_PREVIOUS", 15}, {"DAXNAV_ATR_NEXT", 16}, {"DAXNAV_ATR_LAST", 17},
  }));
  lib.Add(Enum<DAXPLAYPARAM>("DAXPLAYPARAM", {{"PLAY_FROM_POR", 1}, {"PLAY_FROM_NEXTITEM", 2}, {"PLAY_FROM_CURSOR", 3}}));
  lib.Add(Enum<DAX_BOOL_SETTING>("DAX_BOOL_SETTING", {
      {"DAX_FIRST_BOOL", 0}, {"CELL_INFO_AFTER", 1}, {"READ_ROW_HEADERS", 2}, {"READ_COLUMN_HEADERS", 3},
      {"BROWSER_SUPPRESS_JSERRORS", 4}, {"BLUR_ACTIVE_ELEMENTS", 5}, {"TRACK_ACTIVE_ELEMENT", 6},
      {"CONVERT_PDF_TO_HTML", 7}, {"ALT_NULL_ANNOUNCEMENT", 8}, {"ALT_EMPTY_ANNOUNCEMENT", 9},
      {"ANNOUNCE_TABLE_SUMMARY", 10}, {"TXT_VIEW_ABBREV_EXPAND", 11}, {"ACCESSKEY_ANNOUNCEMENT", 12},
      {"DAX_LAST_BOOL", 13},
  }));
  lib.Add(Enum<DAX_INT_SETTING>("DAX_INT_SETTING", {
      {"DAX_INT_FIRST", 0}, {"TABLE_ROWS_THRESHOLD", 1}, {"TABLE_COLUMNS_THRESHOLD", 2},
      {"BLOCK_NAV_THRESHOLD", 3}, {"INSTALL_LANGUAGE", 4}, {"CURRENT_LANGUAGE", 5}, {"PLAY_RATE", 6},
      {"OBJECT_ACTIVATION_STYLE", 7}, {"AUTO_META_REFRESH_VAL", 8}, {"ANNOUNCE_RUBY_TEXT_VAL", 9},
      {"EVENT_ANNOUNCEMENT", 10}, {"DAX_INT_LAST", 11},
  }).HideValue("PLAY_RATE"));
  lib.Add(Enum<DAX_STRING_SETTING>("DAX_STRING_SETTING", {
      {"DAX_STR_FIRST", 0}, {"WORD_DELIMITER_CHARS", 1}, {"PDF_CONVERT_STRING", 2}, {"HEADING_TEXT_BEFORE", 3},
      {"HEADING_TEXT_AFTER", 4}, {"LINK_TEXT_BEFORE", 5}, {"LINK_TEXT_AFTER", 6}, {"VLINK_TEXT_BEFORE", 7},
      {"VLINK_TEXT_AFTER", 8}, {"LIST_TEXT_BEFORE", 9}, {"LIST_TEXT_AFTER", 10}, {"IEXPLORE_PATH", 11},
      {"DAX_STR_LAST", 12},
  }));
  lib.Add(Enum<DAX_MSGID>("DAX_MSGID", {
      {"DAXMSG_FIRST", 0}, {"DAXMSG_APPLET_EMPTY_RENDER", 1}, {"DAXMSG_APPLET_RENDER", 2},
      {"DAXMSG_MAPAREAJSCRIPT", 3}, {"DAXMSG_NOALTMSG_AREA", 4}, {"DAXMSG_AREA_RENDER", 5}, {"DAXMSG_BUTTONSTART", 6},
      {"DAXMSG_BUTTONRESETSTART", 7}, {"DAXMSG_BUTTONSUBMITSTART", 8}, {"DAXMSG_BUTTONEND", 9},
      {"DAXMSG_BUTTONRESETEND", 10}, {"DAXMSG_BUTTONSUBMITEND", 11}, {"DAXMSG_FORM_END", 12},
      {"DAXMSG_FORM_BEGIN", 13}, {"DAXMSG_FRAME_NOTITLE", 14}, {"DAXMSG_IFrameNodeRendering", 15},
      {"DAXMSG_IFrameNodeRenderErr1", 16}, {"DAXMSG_HEADING_RENDER", 17}, {"DAXMSG_IMGSSMAP", 18},
      {"DAXMSG_IMG_RENDER", 19}, {"DAXMSG_NOALTMSG", 20}, {"DAXMSG_INPUT_ACTIVE_BUTTON", 21},
      {"DAXMSG_INPUT_ACTIVE_CHECKBOX", 22}, {"DAXMSG_INPUT_ACTIVE_FILE", 23}, {"DAXMSG_INPUT_ACTIVE_HIDDEN", 24},
      {"DAXMSG_INPUT_ACTIVE_IMAGE", 25}, {"DAXMSG_INPUT_ACTIVE_PASSWORD", 26}, {"DAXMSG_INPUT_ACTIVE_RADIO", 27},
      {"DAXMSG_INPUT_ACTIVE_RESET", 28}, {"DAXMSG_INPUT_ACTIVE_SUBMIT", 29}, {"DAXMSG_INPUT_ACTIVE_TEXT", 30},
      {"DAXMSG_INPUT_INACTIVE_CHECKBOX", 31}, {"DAXMSG_INPUT_INACTIVE_RADIO", 32}, {"DAXMSG_INPUT_EMPTY_BUTTON", 33},
      {"DAXMSG_INPUT_EMPTY_FILE", 34}, {"DAXMSG_INPUT_EMPTY_IMAGE", 35}, {"DAXMSG_INPUT_EMPTY_PASSWORD", 36},
      {"DAXMSG_INPUT_EMPTY_RESET", 37}, {"DAXMSG_INPUT_EMPTY_SUBMIT", 38}, {"DAXMSG_INPUT_EMPTY_TEXT", 39},
      {"DAXMSG_OL_TOP", 40}, {"DAXMSG_UL_TOP", 41}, {"DAXMSG_DL_TOP", 42}, {"DAXMSG_OL_BOTTOM", 43},
      {"DAXMSG_UL_BOTTOM", 44}, {"DAXMSG_DL_BOTTOM", 45}, {"DAXMSG_OL_LEAVING", 46}, {"DAXMSG_UL_LEAVING", 47},
      {"DAXMSG_DL_LEAVING", 48}, {"DAXMSG_MAP_END", 49}, {"DAXMSG_MAP_TOP_NAMED", 50}, {"DAXMSG_MAP_TOP", 51},
      {"DAXMSG_MAP_JUMP_TOP", 52}, {"DAXMSG_OBJECT_RENDER", 53}, {"DAXMSG_OBJECT_EMPTY_RENDER", 54},
      {"DAXMSG_OPTION_SELECTED", 55}, {"DAXMSG_OPTION_NOT_SELECTED", 56}, {"DAXMSG_SELECT_BEGIN", 57},
      {"DAXMSG_SELECT_MULTI_BEGIN", 58}, {"DAXMSG_SELECT_JUMP_BEGIN", 59}, {"DAXMSG_SELECT_JUMP_MULTI_BEGIN", 60},
      {"DAXMSG_SELECT_END", 61}, {"DAXMSG_TABLE_JUMP_TOP", 62}, {"DAXMSG_TEXTAREA_EMPTY_RENDER", 63},
      {"DAXMSG_TEXTAREA_RENDER", 64}, {"DAXMSG_TR_JUMP_TOP", 65}, {"DAXMSG_ImageLongdesc", 66},
      {"DAXMSG_ATR_ROAM_CURRENT", 67}, {"DAXMSG_ATR_HEIGHT", 68}, {"DAXMSG_ATR_WIDTH", 69}, {"DAXMSG_ATR_ROW", 70},
      {"DAXMSG_ATR_COLUMN", 71}, {"DAXMSG_EMPTY_CELL", 72}, {"DAXMSG_WAIFRAME", 73}, {"DAXMSG_FRAME_ANNOUNCE", 74},
      {"DAXMSG_WAI_NOFORM", 75}, {"DAXMSG_WAIELEM", 76}, {"DAXMSG_WAIELEM_V", 77}, {"DAXMSG_WAILABEL", 78},
      {"DAXMSG_WAIAREA", 79}, {"DAXMSG_WAIAREA_V", 80}, {"DAXMSG_WAILINK", 81}, {"DAXMSG_WAILINK_V", 82},
      {"DAXMSG_WAIDD", 83}, {"DAXMSG_WAIDD_V", 84}, {"DAXMSG_WAIDT", 85}, {"DAXMSG_WAIDT_V", 86},
      {"DAXMSG_WAIFORM", 87}, {"DAXMSG_WAIFORM_V", 88}, {"DAXMSG_WAIHx", 89}, {"DAXMSG_WAIBUTTON", 90},
      {"DAXMSG_WAICHKBOX", 91}, {"DAXMSG_WAIFILE", 92}, {"DAXMSG_WAIIMGBUT", 93}, {"DAXMSG_WAIPASS", 94},
      {"DAXMSG_WAIRADIOBUT", 95}, {"DAXMSG_WAIRESET", 96}, {"DAXMSG_WAISUBMIT", 97}, {"DAXMSG_WAITEXTENTRY", 98},
      {"DAXMSG_WAIBUTTON_V", 99}, {"DAXMSG_WAICHKBOX_V", 100}, {"DAXMSG_WAIFILE_V", 101}, {"DAXMSG_WAIIMGBUT_V", 102},
      {"DAXMSG_WAIPASS_V", 103}, {"DAXMSG_WAIRADIOBUT_V", 104}, {"DAXMSG_WAIRESET_V", 105},
      {"DAXMSG_WAISUBMIT_V", 106}, {"DAXMSG_WAITEXTENTRY_V", 107}, {"DAXMSG_WAI_LABEL", 108}, {"DAXMSG_WAILI", 109},
      {"DAXMSG_WAILI_V", 110}, {"DAXMSG_WAIOL", 111}, {"DAXMSG_WAIUL", 112}, {"DAXMSG_WAIDL", 113},
      {"DAXMSG_WAIMAP", 114}, {"DAXMSG_WAIMAP_V", 115}, {"DAXMSG_WAIMAP_START", 116}, {"DAXMSG_WAIMAP_END", 117},
      {"DAXMSG_WAIOPTION", 118}, {"DAXMSG_WAIOPTION_V", 119}, {"DAXMSG_WAISELECT", 120}, {"DAXMSG_WAISELECT_V", 121},
      {"DAXMSG_WAISELECT_START", 122}, {"DAXMSG_WAISELECT_END", 123}, {"DAXMSG_WAISELECT_M", 124},
      {"DAXMSG_WAISELECT_M_V", 125}, {"DAXMSG_WAISELECT_M_START", 126}, {"DAXMSG_WAISELECT_M_END", 127},
      {"DAXMSG_WAITABLE_SIZE_COL", 128}, {"DAXMSG_WAITABLE_SIZE_ROW", 129}, {"DAXMSG_WAITABLE_SIZE_BOTH", 130},
      {"DAXMSG_TABLE_SUMMARY_ATTRIB", 131}, {"DAXMSG_WAITABLE_SPOT", 132}, {"DAXMSG_WAITABLE", 133},
      {"DAXMSG_WAITABLE_V", 134}, {"DAXMSG_WAITEXTAREA", 135}, {"DAXMSG_WAITEXTAREA_V", 136},
      {"DAXMSG_EMPTY_ALT_IMAGE", 137}, {"DAXMSG_EMPTY_ALT_AREA", 138}, {"DAXMSG_EMPTY_ALT_APPLET", 139},
      {"DAXMSG_ABBREV_RENDER", 140}, {"DAXMSG_ACRONYMS_RENDER", 141}, {"DAXMSG_RUBYTEXT_RENDER", 142},
      {"DAXMSG_DISABLED_RENDER", 143}, {"DAXMSG_CITE_RENDER", 144}, {"DAXMSG_SUB_RENDER", 145},
      {"DAXMSG_SUP_RENDER", 146}, {"DAXMSG_EVENT_RENDER", 147}, {"DAXMSG_LAST", 148},
  }));
  lib.Add(Enum<DAX_HIGHLIGHT_STYLE>("DAX_HIGHLIGHT_STYLE", {{"HIGHLIGHT_CHARACTER", 1}, {"HIGHLIGHT_WORD", 2}}));

  using IFS = IDaxFormSubmission;
  lib.Add(Class(CLSID_CoDaxFormSubmission, "CoDaxFormSubmission", "IDaxFormSubmission"));
  lib.Add(Itf<IFS>("IDaxFormSubmission").Members({
      Rw<IFS>(1, "StringRepresentation", &IFS::get_StringRepresentation, &IFS::put_StringRepresentation),
      Ro(2, "Title", &IFS::get_Title),
      Rw<IFS>(3, "Adaptee", &IFS::get_Adaptee, &IFS::put_Adaptee).Hidden(),
  }));
  return lib;
}

const zelora::com::TypeLibrary& OrvDaxTypeLib() {
  static const zelora::com::TypeLibrary lib(OrvDaxTypeLibTables());
  return lib;
}
