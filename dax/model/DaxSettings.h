// CDaxSettings: the component's store of what the host can tune about the way pages are spoken: twelve
// yes/no settings, ten numbers, eleven texts, and the texts of the 157 spoken messages. One store exists per
// browser object; the COM layer's BoolSetting, IntSetting, StringSetting and Message properties read and write
// it, and every node class and reading task reads it through its document model.
//
// Keys are the type library's DAX_BOOL_SETTING (1..12), DAX_INT_SETTING (1..10) and DAX_STRING_SETTING
// (1..11) values and the component's message numbers (1..157, DaxMessage below). A key outside its range is
// answered with 0, -1 or an empty string and a put to it is ignored; values are stored as they come, without a
// check that they suit their setting.
//
// Construction sets the defaults (all yes/no settings on except BLUR_ACTIVE_ELEMENTS and TRACK_ACTIVE_ELEMENT;
// TABLE_ROWS_THRESHOLD 3, TABLE_COLUMNS_THRESHOLD 3, BLOCK_NAV_THRESHOLD 10, INSTALL_LANGUAGE and
// CURRENT_LANGUAGE 1033, OBJECT_ACTIVATION_STYLE 1, PLAY_RATE 2700, the rest 0; WORD_DELIMITER_CHARS tab,
// carriage return, line feed and space; IEXPLORE_PATH the default value of HKEY_LOCAL_MACHINE
// "SOFTWARE\Microsoft\Windows\CurrentVersion\App Paths\IEXPLORE.EXE", empty when there is none), then loads the
// messages from the resource library "OrvDaxRe.dll" in the folder of the component's module ("OrvDax.dll"; the
// program folder when the component's code runs outside that module, as in tests), each from the string number
// that the message's number maps to. A message the library lacks, or every message when the library cannot be
// loaded, is empty. Messages are read as UTF-16 (at most 255 characters each).
//
// Threads: the store is used on the thread that owns the browser objects, except PLAY_RATE, which the host may
// change while the playing task reads it; GetInt and PutInt of PLAY_RATE take the store's lock, and nothing
// else does.
#pragma once

#include <array>

#include "dax/com/OrvDaxLib.h"
#include "dax/model/DaxString.h"
#include "win/sync.h"

// The component's message numbers. From 140 on they run one higher than the type library's DAX_MSGID names.
namespace DaxMessage {
enum Id : long {
  APPLET_EMPTY_RENDER = 1,
  APPLET_RENDER = 2,
  MAPAREAJSCRIPT = 3,
  NOALTMSG_AREA = 4,
  AREA_RENDER = 5,
  BUTTONSTART = 6,
  BUTTONRESETSTART = 7,
  BUTTONSUBMITSTART = 8,
  BUTTONEND = 9,
  BUTTONRESETEND = 10,
  BUTTONSUBMITEND = 11,
  FORM_END = 12,
  FORM_BEGIN = 13,
  FRAME_NOTITLE = 14,
  IFrameNodeRendering = 15,
  IFrameNodeRenderErr1 = 16,
  HEADING_RENDER = 17,
  IMGSSMAP = 18,
  IMG_RENDER = 19,
  NOALTMSG = 20,
  INPUT_ACTIVE_BUTTON = 21,
  INPUT_ACTIVE_CHECKBOX = 22,
  INPUT_ACTIVE_FILE = 23,
  INPUT_ACTIVE_HIDDEN = 24,
  INPUT_ACTIVE_IMAGE = 25,
  INPUT_ACTIVE_PASSWORD = 26,
  INPUT_ACTIVE_RADIO = 27,
  INPUT_ACTIVE_RESET = 28,
  INPUT_ACTIVE_SUBMIT = 29,
  INPUT_ACTIVE_TEXT = 30,
  INPUT_INACTIVE_CHECKBOX = 31,
  INPUT_INACTIVE_RADIO = 32,
  INPUT_EMPTY_BUTTON = 33,
  INPUT_EMPTY_FILE = 34,
  INPUT_EMPTY_IMAGE = 35,
  INPUT_EMPTY_PASSWORD = 36,
  INPUT_EMPTY_RESET = 37,
  INPUT_EMPTY_SUBMIT = 38,
  INPUT_EMPTY_TEXT = 39,
  OL_TOP = 40,
  UL_TOP = 41,
  DL_TOP = 42,
  OL_BOTTOM = 43,
  UL_BOTTOM = 44,
  DL_BOTTOM = 45,
  OL_LEAVING = 46,
  UL_LEAVING = 47,
  DL_LEAVING = 48,
  MAP_END = 49,
  MAP_TOP_NAMED = 50,
  MAP_TOP = 51,
  MAP_JUMP_TOP = 52,
  OBJECT_RENDER = 53,
  OBJECT_EMPTY_RENDER = 54,
  OPTION_SELECTED = 55,
  OPTION_NOT_SELECTED = 56,
  SELECT_BEGIN = 57,
  SELECT_MULTI_BEGIN = 58,
  SELECT_JUMP_BEGIN = 59,
  SELECT_JUMP_MULTI_BEGIN = 60,
  SELECT_END = 61,
  TABLE_JUMP_TOP = 62,
  TEXTAREA_EMPTY_RENDER = 63,
  TEXTAREA_RENDER = 64,
  TR_JUMP_TOP = 65,
  ImageLongdesc = 66,
  ATR_ROAM_CURRENT = 67,
  ATR_HEIGHT = 68,
  ATR_WIDTH = 69,
  ATR_ROW = 70,
  ATR_COLUMN = 71,
  EMPTY_CELL = 72,
  WAIFRAME = 73,
  FRAME_ANNOUNCE = 74,
  WAI_NOFORM = 75,
  WAIELEM = 76,
  WAIELEM_V = 77,
  WAILABEL = 78,
  WAIAREA = 79,
  WAIAREA_V = 80,
  WAILINK = 81,
  WAILINK_V = 82,
  WAIDD = 83,
  WAIDD_V = 84,
  WAIDT = 85,
  WAIDT_V = 86,
  WAIFORM = 87,
  WAIFORM_V = 88,
  WAIHx = 89,
  WAIBUTTON = 90,
  WAICHKBOX = 91,
  WAIFILE = 92,
  WAIIMGBUT = 93,
  WAIPASS = 94,
  WAIRADIOBUT = 95,
  WAIRESET = 96,
  WAISUBMIT = 97,
  WAITEXTENTRY = 98,
  WAIBUTTON_V = 99,
  WAICHKBOX_V = 100,
  WAIFILE_V = 101,
  WAIIMGBUT_V = 102,
  WAIPASS_V = 103,
  WAIRADIOBUT_V = 104,
  WAIRESET_V = 105,
  WAISUBMIT_V = 106,
  WAITEXTENTRY_V = 107,
  WAI_LABEL = 108,
  WAILI = 109,
  WAILI_V = 110,
  WAIOL = 111,
  WAIUL = 112,
  WAIDL = 113,
  WAIMAP = 114,
  WAIMAP_V = 115,
  WAIMAP_START = 116,
  WAIMAP_END = 117,
  WAIOPTION = 118,
  WAIOPTION_V = 119,
  WAISELECT = 120,
  WAISELECT_V = 121,
  WAISELECT_START = 122,
  WAISELECT_END = 123,
  WAISELECT_M = 124,
  WAISELECT_M_V = 125,
  WAISELECT_M_START = 126,
  WAISELECT_M_END = 127,
  WAITABLE_SIZE_COL = 128,
  WAITABLE_SIZE_ROW = 129,
  WAITABLE_SIZE_BOTH = 130,
  TABLE_SUMMARY_ATTRIB = 131,
  WAITABLE_SPOT = 132,
  WAITABLE = 133,
  WAITABLE_V = 134,
  WAITEXTAREA = 135,
  WAITEXTAREA_V = 136,
  EMPTY_ALT_IMAGE = 137,
  EMPTY_ALT_AREA = 138,
  EMPTY_ALT_APPLET = 139,
  NOALTMSG_APPLET = 140,
  ABBREV_RENDER = 141,
  ACRONYMS_RENDER = 142,
  RUBYTEXT_RENDER = 143,
  DISABLED_RENDER = 144,
  CITE_RENDER = 145,
  SUB_RENDER = 146,
  SUP_RENDER = 147,
  EVENT_RENDER = 148,
  WAIEVENT = 149,
  FRAME_LONGDESC = 150,
  READONLY_RENDER = 151,
  SPARE_152 = 152,
  SPARE_153 = 153,
  WAIACCESSKEY = 154,
  ACCESSKEY_RENDER = 155,
  SELECT_OPTIONS_SHOWN = 156,
  SELECT_OPTIONS_HIDDEN = 157,
};
constexpr long kCount = 157;
}  // namespace DaxMessage

class CDaxSettings {
 public:
  CDaxSettings();
  CDaxSettings(const CDaxSettings&) = delete;
  CDaxSettings& operator=(const CDaxSettings&) = delete;
  virtual ~CDaxSettings();

  BYTE GetBool(long setting) const;
  void PutBool(long setting, BYTE value);
  long GetInt(long setting) const;
  void PutInt(long setting, long value);
  // A copy with the stored bounds.
  CDaxString GetString(long setting) const;
  void PutString(long setting, CDaxString value);
  CDaxString GetMessage(long message) const;
  void PutMessage(long message, CDaxString value);

  // The string number of the resource library that holds a message (0 for a number outside 1..157).
  static UINT StringIdOfMessage(long message);

 private:
  void LoadBrowserPath();
  void LoadMessages();

  std::array<BYTE, DAX_LAST_BOOL> bools_{};
  std::array<LONG, DAX_INT_LAST> ints_{};
  std::array<CDaxString, DAX_STR_LAST> strings_;
  std::array<CDaxString, DaxMessage::kCount + 1> messages_;

 protected:
  // Guards the PLAY_RATE cell only (protected so that a test can show who takes it).
  mutable CRITICAL_SECTION lock_;
};
