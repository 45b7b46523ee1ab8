// The web-access component's type library OrvDaxLib, as C++ declarations: its identifiers, its enumerations and
// its ten dual interfaces (the outgoing dispinterface DDaxBrowserEvents has no C++ form; sinks implement
// IDispatch). The host compiles against the same identifiers and binds to the interfaces through their virtual
// tables, so the member order below is the slot order and must not change. OrvDaxTypeLib() (OrvDaxTypeLib.h)
// describes the same library for IDispatch, with the DISPIDs.
//
// Properties are get_X/put_X pairs, the get first. Enumerations are 32-bit signed.
#pragma once

#include "com/com.h"

// ---- Identifiers ----------------------------------------------------------------------------------------------

ZELORA_DEFINE_GUID(LIBID_OrvDaxLib, "BBEFD20E-489E-4561-A115-F8B0671C07F2");

ZELORA_DEFINE_GUID(CLSID_CoDaxPacket, "2E6675AC-91B7-4D76-B54B-77ABEC6E4961");
ZELORA_DEFINE_GUID(CLSID_CoDaxPacketAttributes, "A4A1B69F-DBE2-40B5-B864-3B9202203159");
ZELORA_DEFINE_GUID(CLSID_CoDaxPacketCollection, "91E65130-AB4B-4411-BAB1-D472DA075068");
ZELORA_DEFINE_GUID(CLSID_CoDaxDocumentSummary, "078F1821-A4F8-4063-AB97-C0C9CA7D1D76");
ZELORA_DEFINE_GUID(CLSID_CoDaxNode, "5BFB53BD-6DE1-4236-AA4F-A824C2F02C6F");
ZELORA_DEFINE_GUID(CLSID_CoDaxNodeSelector, "7B3F84AB-4888-4343-BD52-EB5A2D48655D");
ZELORA_DEFINE_GUID(CLSID_CoDaxNodeOrdinal, "16B46733-286C-42F0-B5DE-9963850F5BCE");
ZELORA_DEFINE_GUID(CLSID_CoDaxDocument, "C23D41C9-6628-4E72-82E4-AB372ECF5F6B");
ZELORA_DEFINE_GUID(CLSID_CoDaxBrowser, "C1ECDC0F-0BC3-4E94-BEB5-7C6E416B0423");
ZELORA_DEFINE_GUID(CLSID_CoDaxFormSubmission, "AE9A0507-27B5-4991-94F8-0BAE196AAC56");

ZELORA_DEFINE_GUID(IID_IDaxPacket, "053721F2-A259-4CD4-99F3-8D2263754634");
ZELORA_DEFINE_GUID(IID_IDaxPacketAttributes, "6BF3AF14-9DFD-4431-B3B0-279FBA2D3058");
ZELORA_DEFINE_GUID(IID_IDaxPacketCollection, "8E792A40-336D-489B-B26E-80892D36AF89");
ZELORA_DEFINE_GUID(IID_IDaxDocumentSummary, "C93465F1-C0A4-42C1-964A-7964978E2288");
ZELORA_DEFINE_GUID(IID_IDaxNode, "193251C9-7FA7-4747-B401-47890BEF05A1");
ZELORA_DEFINE_GUID(IID_IDaxNodeSelector, "F3DF8FCC-3E83-41D6-9AD4-709419D78E57");
ZELORA_DEFINE_GUID(IID_IDaxNodeOrdinal, "F98E07E8-FEC4-4128-91C7-9112F8811784");
ZELORA_DEFINE_GUID(IID_IDaxDocument, "4AA173CF-8603-47B6-88BF-C89000E12A2D");
ZELORA_DEFINE_GUID(IID_IDaxBrowser, "BAC2821C-B074-4170-ACED-23126A80C0DA");
ZELORA_DEFINE_GUID(IID_IDaxFormSubmission, "AB0FB9ED-6D74-46E6-A90C-A7FAAD2B2CBC");
ZELORA_DEFINE_GUID(DIID_DDaxBrowserEvents, "423A57E5-5280-466C-9236-C4792FD2F0D5");

// The private identifiers by which the COM wrappers recover the component's own objects from an adaptee: the
// node proxy, the node selector, the node ordinal, the document model and the form submission. They are not
// part of the type library.
ZELORA_DEFINE_GUID(IID_NodeProxyPrivate, "84A33A6F-5D8B-4257-9570-5ACB1FBBA1A1");
ZELORA_DEFINE_GUID(IID_NodeSelectorPrivate, "70CD2001-97C4-4DA1-9B37-D88E581F92D9");
ZELORA_DEFINE_GUID(IID_NodeOrdinalPrivate, "DE9C8241-C894-11D5-8322-006094552261");
ZELORA_DEFINE_GUID(IID_ZelDomPrivate, "7F65A99C-2CAC-4F65-B166-B042C7598B97");
ZELORA_DEFINE_GUID(IID_FormSubmissionPrivate, "4B2B4469-8BC1-463B-AAD5-F5C91DD1D1A5");

// ---- Enumerations ---------------------------------------------------------------------------------------------

// The component's error codes, carried by the event Error.
enum DAXERR : LONG {
  DAXERR_Internal_Fail = -1,
  DAXERR_None = 0,
  DAXERR_NAV_NoCurrent = 1,
  DAXERR_NAV_NoCurrentLink = 2,
  DAXERR_NAV_NoCurrentTable = 3,
  DAXERR_NAV_NoCurrentHeading = 4,
  DAXERR_NAV_NoCurrentFormControl = 5,
  DAXERR_NAV_EndOfPage = 6,
  DAXERR_NAV_TopOfPage = 7,
  DAXERR_NAV_NoNext = 8,
  DAXERR_NAV_NoPrev = 9,
  DAXERR_NAV_NoneExist = 10,
  DAXERR_ATR_EdgeRight = 11,
  DAXERR_ATR_EdgeLeft = 12,
  DAXERR_ATR_EdgeTop = 13,
  DAXERR_ATR_EdgeBottom = 14,
  DAXERR_HTMLIDNotFound = 15,
  DAXERR_DocCreateFail = 16,
  DAXERR_NoDocument = 17,
  DAXERR_DOMMutated = 18,
  DAXERR_EmptyPage = 19,
  DAXERR_BadNode = 20,
  DAXERR_BadOffset = 21,
  DAXERR_FormNotEntry = 22,
  DAXERR_SearchNotFound = 23,
  DAXERR_EmptyRange = 24,
  DAXERR_NoMark = 25,
  DAXERR_InATRMode = 26,
  DAXERR_NotInATRMode = 27,
  DAXERR_EmptyJumpHistory = 28,
  DAXERR_ListenerNotFound = 29,
  DAXERR_BadFrameNumber = 30,
  DAXERR_NoListeners = 31,
  DAXERR_Timeout = 32,
  DAXERR_NoMatchingNode = 33,
};

// The element class of a packet (kept in 8 bits by the page element model).
enum ELTCLASS : LONG {
  ELTCLASS_DEFAULT = 0,
  ELTCLASS_AREA = 1,
  ELTCLASS_EmbededObject = 2,
  ELTCLASS_BUTTON = 3,
  ELTCLASS_CAPTION = 4,
  ELTCLASS_DD = 5,
  ELTCLASS_DL = 6,
  ELTCLASS_DT = 7,
  ELTCLASS_FORM = 8,
  ELTCLASS_Heading = 9,
  ELTCLASS_IMG = 10,
  ELTCLASS_LI = 11,
  ELTCLASS_INPUT_Button = 12,
  ELTCLASS_INPUT_Checkbox = 13,
  ELTCLASS_INPUT_File = 14,
  ELTCLASS_INPUT_Image = 15,
  ELTCLASS_INPUT_Password = 16,
  ELTCLASS_INPUT_Radio = 17,
  ELTCLASS_INPUT_Reset = 18,
  ELTCLASS_INPUT_Submit = 19,
  ELTCLASS_INPUT_Text = 20,
  ELTCLASS_LABEL = 21,
  ELTCLASS_MAP = 22,
  ELTCLASS_OL = 23,
  ELTCLASS_OPTION = 24,
  ELTCLASS_SELECT = 25,
  ELTCLASS_TABLE = 26,
  ELTCLASS_TD = 27,
  ELTCLASS_TH = 28,
  ELTCLASS_TR = 29,
  ELTCLASS_TEXTAREA = 30,
  ELTCLASS_UL = 31,
};

enum DAXKEY_COMBO : LONG { DAXKEY_NONE = 0, DAXKEY_CONTROL = 1 };

// Rendering contexts.
enum DAXCTX : LONG {
  DAXCTX_DEFAULT = 1,
  DAXCTX_JUMPF = 2,
  DAXCTX_JUMPB = 3,
  DAXCTX_JUMPTABLE = 4,
  DAXCTX_PLAY = 5,
  DAXCTX_LINK = 6,
};

// The tag of a DOM node: DAX_A ... DAX_XMP in alphabetical order (19 is CODE, spelled DAX_ODE; 83 a text node),
// and the component's own break element. The page element model goes on past DAX_ORVZELBR with values that
// have no enumerator (RUBY 96 ... "/ABBR" 102), which can come back from IDaxNodeSelector.TagEnum.
enum TAG_ENUM : LONG {
  DAX_INVALID = -1,
  DAX_UNKNOWN = 0,
  DAX_A = 1,
  DAX_ABBR = 2,
  DAX_ACRONYM = 3,
  DAX_ADDRESS = 4,
  DAX_APPLET = 5,
  DAX_AREA = 6,
  DAX_B = 7,
  DAX_BASE = 8,
  DAX_BASEFONT = 9,
  DAX_BDO = 10,
  DAX_BIG = 11,
  DAX_BLOCKQUOTE = 12,
  DAX_BODY = 13,
  DAX_BR = 14,
  DAX_BUTTON = 15,
  DAX_CAPTION = 16,
  DAX_CENTER = 17,
  DAX_CITE = 18,
  DAX_ODE = 19,
  DAX_COL = 20,
  DAX_COLGROUP = 21,
  DAX_DD = 22,
  DAX_DEL = 23,
  DAX_DFN = 24,
  DAX_DIR = 25,
  DAX_DIV = 26,
  DAX_DL = 27,
  DAX_DT = 28,
  DAX_EM = 29,
  DAX_EMBED = 30,
  DAX_FIELDSET = 31,
  DAX_FONT = 32,
  DAX_FORM = 33,
  DAX_FRAME = 34,
  DAX_FRAMESET = 35,
  DAX_H1 = 36,
  DAX_H2 = 37,
  DAX_H3 = 38,
  DAX_H4 = 39,
  DAX_H5 = 40,
  DAX_H6 = 41,
  DAX_HEAD = 42,
  DAX_HR = 43,
  DAX_HTML = 44,
  DAX_I = 45,
  DAX_IFRAME = 46,
  DAX_IMG = 47,
  DAX_INPUT = 48,
  DAX_INS = 49,
  DAX_ISINDEX = 50,
  DAX_KBD = 51,
  DAX_LABEL = 52,
  DAX_LEGEND = 53,
  DAX_LI = 54,
  DAX_LINK = 55,
  DAX_MAP = 56,
  DAX_MENU = 57,
  DAX_META = 58,
  DAX_NOFRAMES = 59,
  DAX_NOSCRIPT = 60,
  DAX_OBJECT = 61,
  DAX_OL = 62,
  DAX_OPTGROUP = 63,
  DAX_OPTION = 64,
  DAX_P = 65,
  DAX_PARAM = 66,
  DAX_PRE = 67,
  DAX_Q = 68,
  DAX_S = 69,
  DAX_SAMP = 70,
  DAX_SCRIPT = 71,
  DAX_SELECT = 72,
  DAX_SMALL = 73,
  DAX_SPAN = 74,
  DAX_STRIKE = 75,
  DAX_STRONG = 76,
  DAX_STYLE = 77,
  DAX_SUB = 78,
  DAX_SUP = 79,
  DAX_TABLE = 80,
  DAX_TBODY = 81,
  DAX_TD = 82,
  DAX_TEXT = 83,
  DAX_TEXTAREA = 84,
  DAX_TFOOT = 85,
  DAX_TH = 86,
  DAX_THEAD = 87,
  DAX_TITLE = 88,
  DAX_TR = 89,
  DAX_TT = 90,
  DAX_U = 91,
  DAX_UL = 92,
  DAX_VAR = 93,
  DAX_XMP = 94,
  DAX_ORVZELBR = 95,};

enum DAXNAVDIRECTION : LONG {
  DAXNAV_FIRST = 1,
  DAXNAV_PREV10 = 2,
  DAXNAV_PREVIOUS = 3,
  DAXNAV_CURRENT = 4,
  DAXNAV_NEXT = 5,
  DAXNAV_NEXT10 = 6,
  DAXNAV_LAST = 7,
};

enum DAXUNIT : LONG {
  DAXUNIT_BLOCK = 1,
  DAXUNIT_HEADING = 2,
  DAXUNIT_ITEM = 3,
  DAXUNIT_LINK = 4,
  DAXUNIT_STRUCTURE = 5,
  DAXUNIT_TABLE = 6,
  DAXUNIT_FORMCONTROL = 7,
  DAXUNIT_CHARACTER = 8,
  DAXUNIT_WORD = 9,
};

// Moves of advanced table reading.
enum DAXNAVATRDIRECTION : LONG {
  DAXNAV_ATR_FIRST = 1,
  DAXNAV_ATR_CURRENT = 2,
  DAXNAV_ATR_LEFT = 3,
  DAXNAV_ATR_RIGHT = 4,
  DAXNAV_ATR_UP = 5,
  DAXNAV_ATR_DOWN = 6,
  DAXNAV_ATR_SPANLEFT = 7,
  DAXNAV_ATR_SPANRIGHT = 8,
  DAXNAV_ATR_SPANUP = 9,
  DAXNAV_ATR_SPANDOWN = 10,
  DAXNAV_ATR_EDGELEFT = 11,
  DAXNAV_ATR_EDGERIGHT = 12,
  DAXNAV_ATR_EDGEUP = 13,
  DAXNAV_ATR_EDGEDOWN = 14,
  DAXNAV_ATR_PREVIOUS = 15,
  DAXNAV_ATR_NEXT = 16,
  DAXNAV_ATR_LAST = 17,
};

// Where continuous reading starts.
enum DAXPLAYPARAM : LONG { PLAY_FROM_POR = 1, PLAY_FROM_NEXTITEM = 2, PLAY_FROM_CURSOR = 3 };

// Keys of IDaxBrowser.BoolSetting, IntSetting and StringSetting; the first and last enumerators only bound the
// range. PLAY_RATE is hidden in the type library.
enum DAX_BOOL_SETTING : LONG {
  DAX_FIRST_BOOL = 0,
  CELL_INFO_AFTER = 1,
  READ_ROW_HEADERS = 2,
  READ_COLUMN_HEADERS = 3,
  BROWSER_SUPPRESS_JSERRORS = 4,
  BLUR_ACTIVE_ELEMENTS = 5,
  TRACK_ACTIVE_ELEMENT = 6,
  CONVERT_PDF_TO_HTML = 7,
  ALT_NULL_ANNOUNCEMENT = 8,
  ALT_EMPTY_ANNOUNCEMENT = 9,
  ANNOUNCE_TABLE_SUMMARY = 10,
  TXT_VIEW_ABBREV_EXPAND = 11,
  ACCESSKEY_ANNOUNCEMENT = 12,
  DAX_LAST_BOOL = 13,
};

enum DAX_INT_SETTING : LONG {
  DAX_INT_FIRST = 0,
  TABLE_ROWS_THRESHOLD = 1,
  TABLE_COLUMNS_THRESHOLD = 2,
  BLOCK_NAV_THRESHOLD = 3,
  INSTALL_LANGUAGE = 4,
  CURRENT_LANGUAGE = 5,
  PLAY_RATE = 6,
  OBJECT_ACTIVATION_STYLE = 7,
  AUTO_META_REFRESH_VAL = 8,
  ANNOUNCE_RUBY_TEXT_VAL = 9,
  EVENT_ANNOUNCEMENT = 10,
  DAX_INT_LAST = 11,
};

enum DAX_STRING_SETTING : LONG {
  DAX_STR_FIRST = 0,
  WORD_DELIMITER_CHARS = 1,
  PDF_CONVERT_STRING = 2,
  HEADING_TEXT_BEFORE = 3,
  HEADING_TEXT_AFTER = 4,
  LINK_TEXT_BEFORE = 5,
  LINK_TEXT_AFTER = 6,
  VLINK_TEXT_BEFORE = 7,
  VLINK_TEXT_AFTER = 8,
  LIST_TEXT_BEFORE = 9,
  LIST_TEXT_AFTER = 10,
  IEXPLORE_PATH = 11,
  DAX_STR_LAST = 12,
};

// Keys of IDaxBrowser.Message as the published library names them. A key addresses the component's message of
// the same number; from DAXMSG_ABBREV_RENDER (140) on the names stand one below the texts they name (the
// disabled-control text is the component's 144, DAXMSG_DISABLED_RENDER is 143), so code inside the component
// uses the numbers of DaxMessage (dax/model/DaxSettings.h), never these.
enum DAX_MSGID : LONG {
  DAXMSG_FIRST = 0,
  DAXMSG_APPLET_EMPTY_RENDER = 1,
  DAXMSG_APPLET_RENDER = 2,
  DAXMSG_MAPAREAJSCRIPT = 3,
  DAXMSG_NOALTMSG_AREA = 4,
  DAXMSG_AREA_RENDER = 5,
  DAXMSG_BUTTONSTART = 6,
  DAXMSG_BUTTONRESETSTART = 7,
  DAXMSG_BUTTONSUBMITSTART = 8,
  DAXMSG_BUTTONEND = 9,
  DAXMSG_BUTTONRESETEND = 10,
  DAXMSG_BUTTONSUBMITEND = 11,
  DAXMSG_FORM_END = 12,
  DAXMSG_FORM_BEGIN = 13,
  DAXMSG_FRAME_NOTITLE = 14,
  DAXMSG_IFrameNodeRendering = 15,
  DAXMSG_IFrameNodeRenderErr1 = 16,
  DAXMSG_HEADING_RENDER = 17,
  DAXMSG_IMGSSMAP = 18,
  DAXMSG_IMG_RENDER = 19,
  DAXMSG_NOALTMSG = 20,
  DAXMSG_INPUT_ACTIVE_BUTTON = 21,
  DAXMSG_INPUT_ACTIVE_CHECKBOX = 22,
  DAXMSG_INPUT_ACTIVE_FILE = 23,
  DAXMSG_INPUT_ACTIVE_HIDDEN = 24,
  DAXMSG_INPUT_ACTIVE_IMAGE = 25,
  DAXMSG_INPUT_ACTIVE_PASSWORD = 26,
  DAXMSG_INPUT_ACTIVE_RADIO = 27,
  DAXMSG_INPUT_ACTIVE_RESET = 28,
  DAXMSG_INPUT_ACTIVE_SUBMIT = 29,
  DAXMSG_INPUT_ACTIVE_TEXT = 30,
  DAXMSG_INPUT_INACTIVE_CHECKBOX = 31,
  DAXMSG_INPUT_INACTIVE_RADIO = 32,
  DAXMSG_INPUT_EMPTY_BUTTON = 33,
  DAXMSG_INPUT_EMPTY_FILE = 34,
  DAXMSG_INPUT_EMPTY_IMAGE = 35,
  DAXMSG_INPUT_EMPTY_PASSWORD = 36,
  DAXMSG_INPUT_EMPTY_RESET = 37,
  DAXMSG_INPUT_EMPTY_SUBMIT = 38,
  DAXMSG_INPUT_EMPTY_TEXT = 39,
  DAXMSG_OL_TOP = 40,
  DAXMSG_UL_TOP = 41,
  DAXMSG_DL_TOP = 42,
  DAXMSG_OL_BOTTOM = 43,
  DAXMSG_UL_BOTTOM = 44,
  DAXMSG_DL_BOTTOM = 45,
  DAXMSG_OL_LEAVING = 46,
  DAXMSG_UL_LEAVING = 47,
  DAXMSG_DL_LEAVING = 48,
  DAXMSG_MAP_END = 49,
  DAXMSG_MAP_TOP_NAMED = 50,
  DAXMSG_MAP_TOP = 51,
  DAXMSG_MAP_JUMP_TOP = 52,
  DAXMSG_OBJECT_RENDER = 53,
  DAXMSG_OBJECT_EMPTY_RENDER = 54,
  DAXMSG_OPTION_SELECTED = 55,
  DAXMSG_OPTION_NOT_SELECTED = 56,
  DAXMSG_SELECT_BEGIN = 57,
  DAXMSG_SELECT_MULTI_BEGIN = 58,
  DAXMSG_SELECT_JUMP_BEGIN = 59,
  DAXMSG_SELECT_JUMP_MULTI_BEGIN = 60,
  DAXMSG_SELECT_END = 61,
  DAXMSG_TABLE_JUMP_TOP = 62,
  DAXMSG_TEXTAREA_EMPTY_RENDER = 63,
  DAXMSG_TEXTAREA_RENDER = 64,
  DAXMSG_TR_JUMP_TOP = 65,
  DAXMSG_ImageLongdesc = 66,
  DAXMSG_ATR_ROAM_CURRENT = 67,
  DAXMSG_ATR_HEIGHT = 68,
  DAXMSG_ATR_WIDTH = 69,
  DAXMSG_ATR_ROW = 70,
  DAXMSG_ATR_COLUMN = 71,
  DAXMSG_EMPTY_CELL = 72,
  DAXMSG_WAIFRAME = 73,
  DAXMSG_FRAME_ANNOUNCE = 74,
  DAXMSG_WAI_NOFORM = 75,
  DAXMSG_WAIELEM = 76,
  DAXMSG_WAIELEM_V = 77,
  DAXMSG_WAILABEL = 78,
  DAXMSG_WAIAREA = 79,
  DAXMSG_WAIAREA_V = 80,
  DAXMSG_WAILINK = 81,
  DAXMSG_WAILINK_V = 82,
  DAXMSG_WAIDD = 83,
  DAXMSG_WAIDD_V = 84,
  DAXMSG_WAIDT = 85,
  DAXMSG_WAIDT_V = 86,
  DAXMSG_WAIFORM = 87,
  DAXMSG_WAIFORM_V = 88,
  DAXMSG_WAIHx = 89,
  DAXMSG_WAIBUTTON = 90,
  DAXMSG_WAICHKBOX = 91,
  DAXMSG_WAIFILE = 92,
  DAXMSG_WAIIMGBUT = 93,
  DAXMSG_WAIPASS = 94,
  DAXMSG_WAIRADIOBUT = 95,
  DAXMSG_WAIRESET = 96,
  DAXMSG_WAISUBMIT = 97,
  DAXMSG_WAITEXTENTRY = 98,
  DAXMSG_WAIBUTTON_V = 99,
  DAXMSG_WAICHKBOX_V = 100,
  DAXMSG_WAIFILE_V = 101,
  DAXMSG_WAIIMGBUT_V = 102,
  DAXMSG_WAIPASS_V = 103,
  DAXMSG_WAIRADIOBUT_V = 104,
  DAXMSG_WAIRESET_V = 105,
  DAXMSG_WAISUBMIT_V = 106,
  DAXMSG_WAITEXTENTRY_V = 107,
  DAXMSG_WAI_LABEL = 108,
  DAXMSG_WAILI = 109,
  DAXMSG_WAILI_V = 110,
  DAXMSG_WAIOL = 111,
  DAXMSG_WAIUL = 112,
  DAXMSG_WAIDL = 113,
  DAXMSG_WAIMAP = 114,
  DAXMSG_WAIMAP_V = 115,
  DAXMSG_WAIMAP_START = 116,
  DAXMSG_WAIMAP_END = 117,
  DAXMSG_WAIOPTION = 118,
  DAXMSG_WAIOPTION_V = 119,
  DAXMSG_WAISELECT = 120,
  DAXMSG_WAISELECT_V = 121,
  DAXMSG_WAISELECT_START = 122,
  DAXMSG_WAISELECT_END = 123,
  DAXMSG_WAISELECT_M = 124,
  DAXMSG_WAISELECT_M_V = 125,
  DAXMSG_WAISELECT_M_START = 126,
  DAXMSG_WAISELECT_M_END = 127,
  DAXMSG_WAITABLE_SIZE_COL = 128,
  DAXMSG_WAITABLE_SIZE_ROW = 129,
  DAXMSG_WAITABLE_SIZE_BOTH = 130,
  DAXMSG_TABLE_SUMMARY_ATTRIB = 131,
  DAXMSG_WAITABLE_SPOT = 132,
  DAXMSG_WAITABLE = 133,
  DAXMSG_WAITABLE_V = 134,
  DAXMSG_WAITEXTAREA = 135,
  DAXMSG_WAITEXTAREA_V = 136,
  DAXMSG_EMPTY_ALT_IMAGE = 137,
  DAXMSG_EMPTY_ALT_AREA = 138,
  DAXMSG_EMPTY_ALT_APPLET = 139,
  DAXMSG_ABBREV_RENDER = 140,
  DAXMSG_ACRONYMS_RENDER = 141,
  DAXMSG_RUBYTEXT_RENDER = 142,
  DAXMSG_DISABLED_RENDER = 143,
  DAXMSG_CITE_RENDER = 144,
  DAXMSG_SUB_RENDER = 145,
  DAXMSG_SUP_RENDER = 146,
  DAXMSG_EVENT_RENDER = 147,
  DAXMSG_LAST = 148,};

enum DAX_HIGHLIGHT_STYLE : LONG { HIGHLIGHT_CHARACTER = 1, HIGHLIGHT_WORD = 2 };

// ---- Interfaces -----------------------------------------------------------------------------------------------

struct IDaxPacket : public IDispatch {
  STDMETHOD(get_Lang)(LONG* pVal) = 0;
  STDMETHOD(put_Lang)(LONG newVal) = 0;
  STDMETHOD(get_Start)(LONG* pVal) = 0;
  STDMETHOD(put_Start)(LONG newVal) = 0;
  STDMETHOD(get_Length)(LONG* pVal) = 0;
  STDMETHOD(put_Length)(LONG newVal) = 0;
  STDMETHOD(get_Text)(BSTR* pVal) = 0;
  STDMETHOD(put_Text)(BSTR newVal) = 0;
  STDMETHOD(get_Attributes)(IDispatch** pVal) = 0;
  STDMETHOD(put_Attributes)(IDispatch* newVal) = 0;
  STDMETHOD(get_Node)(IDispatch** pVal) = 0;
  STDMETHOD(put_Node)(IDispatch* newVal) = 0;
  STDMETHOD(GetNodeProxy)(IUnknown** punkProxy) = 0;
  STDMETHOD(get_StartRenderableTxt)(LONG* pVal) = 0;
  STDMETHOD(put_StartRenderableTxt)(LONG newVal) = 0;
  STDMETHOD(get_EndRenderableTxt)(LONG* pVal) = 0;
  STDMETHOD(put_EndRenderableTxt)(LONG newVal) = 0;
};
ZELORA_INTERFACE_ID(IDaxPacket, IDispatch, IID_IDaxPacket);

struct IDaxPacketAttributes : public IDispatch {
  STDMETHOD(get_VisitedLink)(LONG* pVal) = 0;
  STDMETHOD(put_VisitedLink)(LONG newVal) = 0;
  STDMETHOD(get_Link)(LONG* pVal) = 0;
  STDMETHOD(put_Link)(LONG newVal) = 0;
  STDMETHOD(get_ListItem)(LONG* pVal) = 0;
  STDMETHOD(put_ListItem)(LONG newVal) = 0;
  STDMETHOD(get_MetaText)(LONG* pVal) = 0;
  STDMETHOD(put_MetaText)(LONG newVal) = 0;
  STDMETHOD(get_Header)(LONG* pVal) = 0;
  STDMETHOD(put_Header)(LONG newVal) = 0;
  STDMETHOD(get_Item)(LONG* pVal) = 0;
  STDMETHOD(put_Item)(LONG newVal) = 0;
  STDMETHOD(get_SearchResult)(LONG* pVal) = 0;
  STDMETHOD(put_SearchResult)(LONG newVal) = 0;
  STDMETHOD(get_ELTCLASS)(ELTCLASS* pVal) = 0;
  STDMETHOD(put_ELTCLASS)(ELTCLASS newVal) = 0;
  STDMETHOD(IsEqual)(IDispatch* rhs, LONG* result) = 0;
  STDMETHOD(get_LinkHref)(BSTR* pVal) = 0;
  STDMETHOD(put_LinkHref)(BSTR newVal) = 0;
  STDMETHOD(get_ActivateableEvents)(LONG* pVal) = 0;
  STDMETHOD(put_ActivateableEvents)(LONG newVal) = 0;
  STDMETHOD(get_BlankBefore)(LONG* pVal) = 0;
  STDMETHOD(put_BlankBefore)(LONG newVal) = 0;
};
ZELORA_INTERFACE_ID(IDaxPacketAttributes, IDispatch, IID_IDaxPacketAttributes);

struct IDaxPacketCollection : public IDispatch {
  STDMETHOD(Item)(VARIANT index, VARIANT* pItem) = 0;
  STDMETHOD(get_Count)(LONG* pVal) = 0;
  STDMETHOD(Add)(IDispatch* pNewPacket) = 0;
  STDMETHOD(Remove)(LONG index) = 0;
  STDMETHOD(FindNode)(IDispatch* pNode, LONG beginIndex, LONG* index) = 0;
  STDMETHOD(Join)(IDispatch* pColl) = 0;
  STDMETHOD(RemoveAll)() = 0;
  STDMETHOD(GetPacket)(LONG index, IDaxPacket** pPacket) = 0;
  STDMETHOD(get__NewEnum)(IUnknown** pVal) = 0;
};
ZELORA_INTERFACE_ID(IDaxPacketCollection, IDispatch, IID_IDaxPacketCollection);

struct IDaxDocumentSummary : public IDispatch {
  STDMETHOD(get_ParentFrame)(LONG* pVal) = 0;
  STDMETHOD(put_ParentFrame)(LONG newVal) = 0;
  STDMETHOD(get_Controls)(LONG* pVal) = 0;
  STDMETHOD(put_Controls)(LONG newVal) = 0;
  STDMETHOD(get_Items)(LONG* pVal) = 0;
  STDMETHOD(put_Items)(LONG newVal) = 0;
  STDMETHOD(get_Forms)(LONG* pVal) = 0;
  STDMETHOD(put_Forms)(LONG newVal) = 0;
  STDMETHOD(get_Frames)(LONG* pVal) = 0;
  STDMETHOD(put_Frames)(LONG newVal) = 0;
  STDMETHOD(get_Headers)(LONG* pVal) = 0;
  STDMETHOD(put_Headers)(LONG newVal) = 0;
  STDMETHOD(get_Links)(LONG* pVal) = 0;
  STDMETHOD(put_Links)(LONG newVal) = 0;
  STDMETHOD(get_Tables)(LONG* pVal) = 0;
  STDMETHOD(put_Tables)(LONG newVal) = 0;
  STDMETHOD(get_Title)(BSTR* pVal) = 0;
  STDMETHOD(put_Title)(BSTR newVal) = 0;
  STDMETHOD(Combine)(IDispatch* pdisp) = 0;
  STDMETHOD(MakeSummary)(IDispatch* pdisp) = 0;
};
ZELORA_INTERFACE_ID(IDaxDocumentSummary, IDispatch, IID_IDaxDocumentSummary);

struct IDaxNode : public IDispatch {
  STDMETHOD(Activate)(DAXKEY_COMBO kCombo) = 0;
  STDMETHOD(get_Text)(BSTR* pVal) = 0;
  STDMETHOD(put_Text)(BSTR newVal) = 0;
  STDMETHOD(GetAttributes)(IDispatch** pdispAttrib) = 0;
  STDMETHOD(GetRenderableCount)(DAXCTX rc, LONG* result) = 0;
  STDMETHOD(Highlight)(LONG offset) = 0;
  STDMETHOD(IsActivateable)(DAXKEY_COMBO kCombo, LONG* result) = 0;
  STDMETHOD(RenderPhrase)(DAXCTX rc, LONG index, BSTR* bstrRendering) = 0;
  STDMETHOD(WhereAmI)(LONG bTerse, BSTR* bstrWAI) = 0;
  STDMETHOD(IsEqual)(IDispatch* pdisp, LONG* result) = 0;
  STDMETHOD(IsValid)(LONG* result) = 0;
  STDMETHOD(get_NodeSelector)(IDispatch** pVal) = 0;
  STDMETHOD(IsRenderable)(LONG* result) = 0;
  STDMETHOD(get_Adaptee)(IUnknown** pVal) = 0;
  STDMETHOD(put_Adaptee)(IUnknown* newVal) = 0;
  STDMETHOD(Render)(BSTR* bstrRendering) = 0;
  STDMETHOD(CreateNodeOrdinal)(IDispatch** pdispNodeOrdinal) = 0;
  STDMETHOD(CreateEventObj)(IDispatch** pdispHTMLEvents2) = 0;
  STDMETHOD(FireEvent)(LONG eventMask, IDispatch* pHTMLEventObj) = 0;
  STDMETHOD(get_Label)(BSTR* pVal) = 0;
  STDMETHOD(get_NodeOffset)(LONG* pVal) = 0;
  STDMETHOD(put_NodeOffset)(LONG newVal) = 0;
  STDMETHOD(IsAllowShowChildren)(LONG* result) = 0;
  STDMETHOD(EnableShowChildren)(LONG bShow) = 0;
  STDMETHOD(IsDisabled)(LONG* result) = 0;
  STDMETHOD(IsReadOnly)(LONG* result) = 0;
};
ZELORA_INTERFACE_ID(IDaxNode, IDispatch, IID_IDaxNode);

// Hidden in the type library: the dispatch face of a plain node selector.
struct IDaxNodeSelector : public IDispatch {
  STDMETHOD(GetAttributeString)(BSTR name, BSTR* value) = 0;
  STDMETHOD(GetIHTMLDOMNode)(IDispatch** pdisp) = 0;
  STDMETHOD(GetDaxDocument)(IDispatch** pdisp) = 0;
  STDMETHOD(GetIHTMLElement)(IDispatch** pdisp) = 0;
  STDMETHOD(get_Language)(LONG* pVal) = 0;
  STDMETHOD(get_TagEnum)(TAG_ENUM* pVal) = 0;
  STDMETHOD(get_TagName)(BSTR* pVal) = 0;
  STDMETHOD(IsRenderable)(LONG* result) = 0;
  STDMETHOD(IsVisible)(LONG* result) = 0;
  STDMETHOD(IsEqual)(IDispatch* pdisp, LONG* result) = 0;
  STDMETHOD(IsAncestorTag)(TAG_ENUM TagEnum, LONG* result) = 0;
  STDMETHOD(get_Adaptee)(IUnknown** pVal) = 0;
  STDMETHOD(put_Adaptee)(IUnknown* newVal) = 0;
  STDMETHOD(get_StyleAttribute)(BSTR strName, BSTR* strVal) = 0;
  STDMETHOD(put_StyleAttribute)(BSTR strName, BSTR strVal) = 0;
  STDMETHOD(GetAttributeLong)(BSTR name, LONG* value) = 0;
};
ZELORA_INTERFACE_ID(IDaxNodeSelector, IDispatch, IID_IDaxNodeSelector);

struct IDaxNodeOrdinal : public IDispatch {
  STDMETHOD(get_index)(LONG option, LONG* pVal) = 0;
  STDMETHOD(Compare)(IDispatch* pdisp, LONG* result) = 0;
  STDMETHOD(get_Adaptee)(IUnknown** pVal) = 0;
  STDMETHOD(put_Adaptee)(IUnknown* newVal) = 0;
};
ZELORA_INTERFACE_ID(IDaxNodeOrdinal, IDispatch, IID_IDaxNodeOrdinal);

struct IDaxDocument : public IDispatch {
  STDMETHOD(get_Adaptee)(IUnknown** pVal) = 0;
  STDMETHOD(put_Adaptee)(IUnknown* newVal) = 0;
  STDMETHOD(get_DocumentSummary)(IDispatch** pVal) = 0;
  STDMETHOD(get_QuickSummary)(IDispatch** pVal) = 0;
  STDMETHOD(get_HTMLDocument2)(IDispatch** pVal) = 0;
  STDMETHOD(get_BodyStyleAttribute)(BSTR strName, BSTR* strVal) = 0;
  STDMETHOD(put_BodyStyleAttribute)(BSTR strName, BSTR strVal) = 0;
};
ZELORA_INTERFACE_ID(IDaxDocument, IDispatch, IID_IDaxDocument);

struct IDaxBrowser : public IDispatch {
  STDMETHOD(get_WebBrowser)(IDispatch** pVal) = 0;
  STDMETHOD(put_WebBrowser)(IDispatch* newVal) = 0;
  STDMETHOD(get_DaxDocument)(IDispatch** pVal) = 0;
  STDMETHOD(CreateDocuments)() = 0;
  STDMETHOD(get_CurrentFrame)(LONG* pVal) = 0;
  STDMETHOD(put_CurrentFrame)(LONG newVal) = 0;
  STDMETHOD(DestroyDocuments)() = 0;
  STDMETHOD(NextFrame)(DAXNAVDIRECTION pDirection) = 0;
  STDMETHOD(ActivateLink)(DAXKEY_COMBO pKeyCombination) = 0;
  STDMETHOD(MovePorToRenderable)() = 0;
  STDMETHOD(MovePorToUndoJump)() = 0;
  STDMETHOD(RunFormSubmission)(IDispatch* fsForm, BSTR submitString) = 0;
  STDMETHOD(ConfigureFormSubmission)(IDispatch** fsForm) = 0;
  STDMETHOD(RunPdfSubmission)(BSTR submitString) = 0;
  STDMETHOD(RenderJump)(DAXNAVDIRECTION direction, DAXUNIT unit, IDispatch** ppSeq) = 0;
  STDMETHOD(RenderATRJump)(DAXNAVATRDIRECTION direction, IDispatch** ppSeq) = 0;
  STDMETHOD(RenderJump2)(DAXNAVDIRECTION direction, DAXUNIT unit, IDispatch** ppSeq) = 0;
  STDMETHOD(RenderWhereAmI)(BSTR* rString) = 0;
  STDMETHOD(CoveringTitle)(IDispatch* nh, BSTR* rstrTitle) = 0;
  STDMETHOD(GetPOR)(IDispatch** pNodeHandle, LONG* piOffset) = 0;
  STDMETHOD(SetPOR)(IDispatch* crNodeHandle, LONG iOffset) = 0;
  STDMETHOD(Back)() = 0;
  STDMETHOD(Forward)() = 0;
  STDMETHOD(Refresh)() = 0;
  STDMETHOD(SetMark)() = 0;
  STDMETHOD(CollectAllAsync)(LONG cookie) = 0;
  STDMETHOD(CollectLinksAsync)(LONG cookie) = 0;
  STDMETHOD(CollectMarkAsync)(LONG cookie) = 0;
  STDMETHOD(PlayBegin)(LONG cookie, DAXPLAYPARAM fromWhere) = 0;
  STDMETHOD(RenderSearchAsync)(LONG iCookie, BSTR Text, DAXNAVDIRECTION direction, VARIANT_BOOL bMatchCase,
                               VARIANT_BOOL bFirstSearch) = 0;
  STDMETHOD(Abort)() = 0;
  STDMETHOD(Run)() = 0;
  STDMETHOD(IsWorkInProgress)(VARIANT_BOOL* retVal) = 0;
  STDMETHOD(get_BoolSetting)(DAX_BOOL_SETTING bSetting, LONG* pVal) = 0;
  STDMETHOD(put_BoolSetting)(DAX_BOOL_SETTING bSetting, LONG newVal) = 0;
  STDMETHOD(get_IntSetting)(DAX_INT_SETTING iSetting, LONG* pVal) = 0;
  STDMETHOD(put_IntSetting)(DAX_INT_SETTING iSetting, LONG newVal) = 0;
  STDMETHOD(get_StringSetting)(DAX_STRING_SETTING sSetting, BSTR* pVal) = 0;
  STDMETHOD(put_StringSetting)(DAX_STRING_SETTING sSetting, BSTR newVal) = 0;
  STDMETHOD(get_Message)(DAX_MSGID mSetting, BSTR* pVal) = 0;
  STDMETHOD(put_Message)(DAX_MSGID mSetting, BSTR newVal) = 0;
  STDMETHOD(get_AdvTableReadingMode)(LONG* pVal) = 0;
  STDMETHOD(put_AdvTableReadingMode)(LONG newVal) = 0;
  STDMETHOD(get_AdvTableReadingRoam)(LONG* pVal) = 0;
  STDMETHOD(put_AdvTableReadingRoam)(LONG newVal) = 0;
  STDMETHOD(get_DisplayNoAlt)(LONG* pVal) = 0;
  STDMETHOD(put_DisplayNoAlt)(LONG newVal) = 0;
  STDMETHOD(get_Highlighting)(LONG* pVal) = 0;
  STDMETHOD(put_Highlighting)(LONG newVal) = 0;
  STDMETHOD(get_HighlightStyle)(DAX_HIGHLIGHT_STYLE* pVal) = 0;
  STDMETHOD(put_HighlightStyle)(DAX_HIGHLIGHT_STYLE newVal) = 0;
  STDMETHOD(get_QuickSummary)(IDispatch** pVal) = 0;
  STDMETHOD(_FireError)(DAXERR DAXERR) = 0;
  STDMETHOD(_FireConsoleEvent)(INT dispid, IDispatch* eventObj) = 0;
  STDMETHOD(_FireNewDocuments)(BSTR bstrURL) = 0;
  STDMETHOD(_FirePacketsReady)(INT iCookie, IDispatch* pCollection, INT flags) = 0;
  STDMETHOD(_FireBrowserEvent)(INT dispid) = 0;
  STDMETHOD(_FireRunRequest)(INT milliseconds) = 0;
  STDMETHOD(get_PlayRate)(LONG* pVal) = 0;
  STDMETHOD(put_PlayRate)(LONG newVal) = 0;
  STDMETHOD(SetPORFromOrdinal)(IDispatch* pdispOrdinal) = 0;
  STDMETHOD(get_BrowserAddress)(BSTR* pVal) = 0;
  STDMETHOD(get_TableSummary)(LONG* numRows, LONG* numCols, LONG* curRow, LONG* curCol) = 0;
  STDMETHOD(get_NumberOfDocuments)(LONG* pVal) = 0;
  STDMETHOD(InitializeForScripting)() = 0;
  STDMETHOD(AddDocument)(IDispatch* pdispIHTMLDocument2) = 0;
  STDMETHOD(JumpSelectOption)(DAXNAVDIRECTION direction) = 0;
  STDMETHOD(ResetPOR)(DAXNAVDIRECTION direction) = 0;
  STDMETHOD(_FireSpeakEmbedded)(LONG hwndObj) = 0;
  STDMETHOD(RunImpliedSubmission)() = 0;
  STDMETHOD(CollectEventHandlers)(LONG* eventMask) = 0;
  STDMETHOD(get_ActivateableJSEvents)(LONG* eventMask) = 0;
  STDMETHOD(put_ActivateableJSEvents)(LONG eventMask) = 0;
  STDMETHOD(IsProgrammaticEvent)(VARIANT_BOOL* retVal) = 0;
  STDMETHOD(CollectAccesskeysAsync)(LONG cookie) = 0;
  STDMETHOD(get_AccesskeysList)(BSTR* pVal) = 0;
  STDMETHOD(ActivateAccesskeyNode)(BSTR accesskey) = 0;
  STDMETHOD(GetActivateableNode)(IDispatch** pNodeHandle) = 0;
  STDMETHOD(CollectSelectionAsync)(LONG cookie) = 0;
  STDMETHOD(get_Selection)(BSTR* selText) = 0;
  STDMETHOD(MovePorToSelection)() = 0;
  STDMETHOD(_FireMoveWindow)(LONG x, LONG y) = 0;
  STDMETHOD(_FireResizeWindow)(LONG cx, LONG cy) = 0;
  STDMETHOD(_FireSelectChange)() = 0;
  STDMETHOD(_FireSelectClose)() = 0;
  STDMETHOD(IsFrameSet)(VARIANT_BOOL* retVal) = 0;
  STDMETHOD(IsTabIndexPresented)(VARIANT_BOOL* retVal) = 0;
  STDMETHOD(put_Selection)(IDispatch* pNodeBegin, LONG iBegin, IDispatch* pNodeEnd, LONG iEnd) = 0;
};
ZELORA_INTERFACE_ID(IDaxBrowser, IDispatch, IID_IDaxBrowser);

struct IDaxFormSubmission : public IDispatch {
  STDMETHOD(get_StringRepresentation)(BSTR* pVal) = 0;
  STDMETHOD(put_StringRepresentation)(BSTR newVal) = 0;
  STDMETHOD(get_Title)(BSTR* pVal) = 0;
  STDMETHOD(get_Adaptee)(IUnknown** pVal) = 0;
  STDMETHOD(put_Adaptee)(IUnknown* newVal) = 0;
};
ZELORA_INTERFACE_ID(IDaxFormSubmission, IDispatch, IID_IDaxFormSubmission);

// DISPIDs of the events that the browser object raises on DDaxBrowserEvents, named after what they carry: the
// page's mouse-up goes out as 6 and its mouse-move as 7 (the type library names 6 "MouseMove" and 7 "MouseUp";
// sinks dispatch on the number). The last four are raised to the same sinks although the dispinterface does not
// declare them.
enum DAX_EVENT_DISPID : DISPID {
  DAXEVENT_Error = 1,
  DAXEVENT_KeyDown = 2,
  DAXEVENT_KeyUp = 3,
  DAXEVENT_MouseClick = 4,
  DAXEVENT_MouseDown = 5,
  DAXEVENT_MouseUp = 6,
  DAXEVENT_MouseMove = 7,
  DAXEVENT_NewDocuments = 8,
  DAXEVENT_PacketsReady = 9,
  DAXEVENT_NewPOR = 10,
  DAXEVENT_LocalNavigation = 11,
  DAXEVENT_Unload = 12,
  DAXEVENT_WindowClosing = 13,
  DAXEVENT_RunRequest = 14,
  DAXEVENT_SpeakEmbedded = 15,
  DAXEVENT_MoveWindow = 16,
  DAXEVENT_ResizeWindow = 17,
  DAXEVENT_SelectChange = 18,
  DAXEVENT_SelectClose = 19,
};
