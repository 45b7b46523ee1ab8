// The browser's settings in one list: kind (flag, number or text), number, name and the value a first start
// installs. The numbers are the stored format (the value names under "Settings\BOOL", "\INT" and "\STRING",
// which the hook library and the desktop reader also read) and never change. Values that depend on the language,
// the display or the previous installation (BOOL 0-2, INT 6-41 by language, 46-78, 98, 101, STRING 0-2, 11-25,
// 29) are computed by the installer; their entries hold the value used when nothing else applies.
//
// Code names a setting by its typed id (`settings.GetBool(BoolSetting::kSystemColours)`); the kind is part of the
// type, so a flag cannot be read as a number. Ids of one block (a class's colour, a voice group) can be offset:
// `IntSetting::kBackgroundRed + 2` is the background's blue.
#pragma once

#include <cstddef>
#include <iterator>

// The conversion form of the PDF setting (a form definition: title, address, method, encoding, markup before the
// terms, markup after them). It ships without a service address: the user supplies one.
inline constexpr char kPdfConvertFormDefault[] =
    "Conversion by Simple Form\n\npost\napplication/x-www-form-urlencoded\n<INPUT type='text' value='\n"
    "' name='url'>\n";

inline constexpr char kFileTypeGroupsDefault[] =
    "/*MM*/ AIF AIFF ASF ASX AU AVI DIF IVF LSX M1V M3U "
    " MAC MID MIDI MMM MOV MP1 MP2 MP2V MP3 MP3U MPA MPE "
    " MPEG MPG MPGA MPV MPV2 PCT PIC PICT PLS PNTG PSD "
    " QDAT QPX QT ATI QTIF QTP QTS QTX RA RAM RF RJS RM RMM "
    " RMP RMX RNX RP RSML RSNML RT RV SDP SMI SMIL SSM "
    " WAV WAX WM WMA WMD WMP WMS WMV WMX WMZ WSF WVX XPL "
    "/*ZIP*/ ARC ARJ B64 BHX CAB EXE GZ HQX LZH MIM TAR TGZ UUE XXE Z ZIP "
    "/*Braille*/ BRF BRL ";

#define ZELORA_BOOL_SETTINGS(X) \
  /* panes and bars shown */ \
  X(0, kHistoryPaneShown, 1) \
  /* the keypad's reading commands (off: the error cue only); the hook library reads it too */ \
  X(1, kKeypadReading, 0) \
  X(2, kStatusPaneShown, 1) \
  /* offer at start to become the default browser */ \
  X(3, kOfferDefaultBrowser, 1) \
  /* addresses ending in ".PDF" go through the conversion form */ \
  X(4, kConvertPdfToHtml, 0) \
  X(5, kHighlighting, 1) \
  X(6, kAltNullAnnouncement, 0) \
  X(7, kAltEmptyAnnouncement, 0) \
  /* the page's meta refresh is followed after the meta-refresh seconds */ \
  X(8, kAutoMetaRefresh, 0) \
  /* frames are read as one page */ \
  X(9, kFramesAsOnePage, 0) \
  /* carried through the options dialog, no effect */ \
  X(10, kUnused10, 1) \
  /* a line in a language without a voice is not read */ \
  X(11, kSkipUnspeakableLines, 0) \
  X(12, kAnnounceTableSummary, 1) \
  X(13, kExpandAbbreviations, 0) \
  X(14, kCellInfoAfter, 0) \
  X(15, kReadRowHeaders, 1) \
  X(16, kReadColumnHeaders, 1) \
  X(17, kAnnounceAccessKeys, 1) \
  /* the hook library: task-switch focus announcements, echo of typed characters and words */ \
  X(18, kAnnounceTaskSwitch, 1) \
  X(19, kEchoCharacters, 1) \
  X(20, kEchoWords, 0) \
  /* handed with every voice selection */ \
  X(21, kVoiceFlag, 0) \
  /* speech on (and only while the frame is active) */ \
  X(22, kSpeechOn, 1) \
  X(23, kSplitWordsAtCapitals, 1) \
  /* a voice group kept like the page voice by the settings dialog */ \
  X(24, kMessageVoiceLikePage, 1) \
  X(25, kStatusVoiceLikePage, 0) \
  X(26, kSearchResultVoiceLikePage, 0) \
  X(27, kVisitedLinkVoiceLikePage, 0) \
  X(28, kLinkVoiceLikePage, 0) \
  X(29, kListItemVoiceLikePage, 1) \
  X(30, kHeadingVoiceLikePage, 0) \
  X(31, kMetaTextVoiceLikePage, 1) \
  X(32, kTextPaneShown, 1) \
  /* the system's colours and font in the text and status views */ \
  X(33, kSystemColours, 1) \
  /* display classes: normal text's style, then per class drawn like normal text, size following normal text, style */ \
  X(34, kNormalBold, 0) \
  X(35, kNormalItalic, 0) \
  X(36, kNormalUnderline, 0) \
  X(37, kNormalStrikeout, 0) \
  X(38, kSearchResultLikeNormal, 0) \
  X(39, kSearchResultSizeFollows, 1) \
  X(40, kSearchResultBold, 1) \
  X(41, kSearchResultItalic, 0) \
  X(42, kSearchResultUnderline, 0) \
  X(43, kSearchResultStrikeout, 0) \
  X(44, kVisitedLinkLikeNormal, 0) \
  X(45, kVisitedLinkSizeFollows, 1) \
  X(46, kVisitedLinkBold, 0) \
  X(47, kVisitedLinkItalic, 1) \
  X(48, kVisitedLinkUnderline, 1) \
  X(49, kVisitedLinkStrikeout, 0) \
  X(50, kLinkLikeNormal, 0) \
  X(51, kLinkSizeFollows, 1) \
  X(52, kLinkBold, 0) \
  X(53, kLinkItalic, 0) \
  X(54, kLinkUnderline, 1) \
  X(55, kLinkStrikeout, 0) \
  X(56, kListItemLikeNormal, 1) \
  X(57, kListItemSizeFollows, 1) \
  X(58, kListItemBold, 0) \
  X(59, kListItemItalic, 0) \
  X(60, kListItemUnderline, 0) \
  X(61, kListItemStrikeout, 0) \
  X(62, kHeadingLikeNormal, 0) \
  X(63, kHeadingSizeFollows, 1) \
  X(64, kHeadingBold, 0) \
  X(65, kHeadingItalic, 0) \
  X(66, kHeadingUnderline, 0) \
  X(67, kHeadingStrikeout, 0) \
  X(68, kMetaTextLikeNormal, 1) \
  X(69, kMetaTextSizeFollows, 1) \
  X(70, kMetaTextBold, 0) \
  X(71, kMetaTextItalic, 0) \
  X(72, kMetaTextUnderline, 0) \
  X(73, kMetaTextStrikeout, 0) \
  X(74, kGraphicsPaneShown, 1) \
  /* the main window was maximised at its last sizing */ \
  X(75, kWasMaximised, 0) \
  /* cleared at every layout of the status pane */ \
  X(76, kStatusPaneLaidOut, 0) \
  /* mouse clicks move the reading position */ \
  X(77, kClicksActOnPage, 1) \
  /* speak what the mouse clicks or selects */ \
  X(78, kSpeakMouseSelection, 1) \
  /* start reading when a page has loaded */ \
  X(79, kReadOnLoad, 1) \
  X(80, kPlayAnimations, 1) \
  X(81, kAddressBarShown, 1) \
  X(82, kToolbarShown, 1) \
  X(83, kMenuBarShown, 1) \
  X(84, kStatusBarShown, 1) \
  X(85, kSuppressScriptErrors, 1) \
  /* written by the hook library about an embedded object; the browser only clears 88 */ \
  X(86, kEmbeddedObjectNoted, 0) \
  X(87, kEmbeddedObjectSeen, 0) \
  X(88, kEmbeddedObjectHasKeys, 0) \
  /* memory only from here: set at every start or by their users */ \
  X(89, kUnused89, 0) \
  /* punctuation spoken by name */ \
  X(90, kPunctuationByName, 0) \
  /* the next character is spoken by its name */ \
  X(91, kSpeakCharacterName, 0) \
  /* the page search dialog */ \
  X(92, kSearchSelection, 0) \
  X(93, kSearchMatchCase, 0) \
  X(94, kSearchCarriedOption, 0) \
  X(95, kLastSearchWeb, 0) \
  /* the main frame is active */ \
  X(96, kFrameActive, 1) \
  /* the Space commands are reading on */ \
  X(97, kSpaceReading, 0)

#define ZELORA_INT_SETTINGS(X) \
  X(0, kUnused0, 100) \
  X(1, kHistoryEntries, 25) \
  /* handed to the page component */ \
  X(2, kBlockNavThreshold, 10) \
  /* the reading mode given to every new page; the hook library reads it too */ \
  X(3, kDefaultReadingMode, 0) \
  X(4, kTableRowsThreshold, 2) \
  X(5, kTableColumnsThreshold, 2) \
  /* the hook library's task-switch announcement level */ \
  X(6, kTaskSwitchLevel, 2) \
  /* the page voice: rate in words per minute, volume 0 to 65535, voice number from 0 */ \
  X(7, kPageVoiceRate, 180) \
  X(8, kPageVoiceVolume, 65535) \
  X(9, kPageVoice, 0) \
  /* voice groups of four: voice number, style, rate offset, volume step */ \
  X(10, kMessageVoice, 0) \
  X(11, kMessageVoiceStyle, 0) \
  X(12, kMessageVoiceRateOffset, 0) \
  X(13, kMessageVoiceVolumeStep, 0) \
  X(14, kStatusVoice, 6) \
  X(15, kStatusVoiceStyle, 0) \
  X(16, kStatusVoiceRateOffset, 0) \
  X(17, kStatusVoiceVolumeStep, 0) \
  X(18, kSearchResultVoice, 2) \
  X(19, kSearchResultVoiceStyle, 0) \
  X(20, kSearchResultVoiceRateOffset, 0) \
  X(21, kSearchResultVoiceVolumeStep, 0) \
  X(22, kVisitedLinkVoice, 1) \
  X(23, kVisitedLinkVoiceStyle, 1) \
  X(24, kVisitedLinkVoiceRateOffset, 0) \
  X(25, kVisitedLinkVoiceVolumeStep, 0) \
  X(26, kLinkVoice, 1) \
  X(27, kLinkVoiceStyle, 0) \
  X(28, kLinkVoiceRateOffset, 0) \
  X(29, kLinkVoiceVolumeStep, 0) \
  X(30, kListItemVoice, 0) \
  X(31, kListItemVoiceStyle, 0) \
  X(32, kListItemVoiceRateOffset, 0) \
  X(33, kListItemVoiceVolumeStep, 0) \
  X(34, kHeadingVoice, 0) \
  X(35, kHeadingVoiceStyle, 0) \
  X(36, kHeadingVoiceRateOffset, -30) \
  X(37, kHeadingVoiceVolumeStep, 0) \
  X(38, kMetaTextVoice, 0) \
  X(39, kMetaTextVoiceStyle, 0) \
  X(40, kMetaTextVoiceRateOffset, 0) \
  X(41, kMetaTextVoiceVolumeStep, 0) \
  /* how activateable elements are announced; 3 and above: the cue of the activateable sound */ \
  X(42, kEventAnnouncement, 1) \
  /* a run of at least this many equal characters is spoken as count and name */ \
  X(43, kRepeatedCharacterRun, 4) \
  X(44, kUnused44, 0) \
  X(45, kUnused45, 0) \
  /* display classes: size in points and colour; one background colour */ \
  X(46, kNormalSize, 0) \
  X(47, kNormalRed, 0) \
  X(48, kNormalGreen, 0) \
  X(49, kNormalBlue, 0) \
  X(50, kBackgroundRed, 0) \
  X(51, kBackgroundGreen, 0) \
  X(52, kBackgroundBlue, 0) \
  X(53, kSearchResultSize, 0) \
  X(54, kSearchResultRed, 0) \
  X(55, kSearchResultGreen, 0) \
  X(56, kSearchResultBlue, 0) \
  X(57, kVisitedLinkSize, 0) \
  X(58, kVisitedLinkRed, 0) \
  X(59, kVisitedLinkGreen, 0) \
  X(60, kVisitedLinkBlue, 0) \
  X(61, kLinkSize, 0) \
  X(62, kLinkRed, 0) \
  X(63, kLinkGreen, 0) \
  X(64, kLinkBlue, 0) \
  X(65, kListItemSize, 0) \
  X(66, kListItemRed, 0) \
  X(67, kListItemGreen, 0) \
  X(68, kListItemBlue, 0) \
  X(69, kHeadingSize, 0) \
  X(70, kHeadingRed, 0) \
  X(71, kHeadingGreen, 0) \
  X(72, kHeadingBlue, 0) \
  X(73, kMetaTextSize, 0) \
  X(74, kMetaTextRed, 0) \
  X(75, kMetaTextGreen, 0) \
  X(76, kMetaTextBlue, 0) \
  /* the user interface's language */ \
  X(77, kInstallLanguage, 0) \
  /* the speech language chosen in the language menu (0: follow the page) */ \
  X(78, kSpeechLanguage, 0) \
  /* a selection shorter than three times this is spoken whole */ \
  X(79, kSelectionSummaryUnit, 100) \
  /* main window size (1: not yet known) */ \
  X(80, kWindowWidth, 1) \
  X(81, kWindowHeight, 1) \
  /* pane geometry (0: not yet sized) */ \
  X(82, kHistoryWidth, 0) \
  X(83, kPreviousHistoryWidth, 0) \
  X(84, kPreviousStatusHeight, 0) \
  X(85, kPreviousGraphicsHeight, 0) \
  X(86, kPreviousTextHeight, 0) \
  X(87, kTextHeight, 0) \
  X(88, kGraphicsHeight, 0) \
  X(89, kMaximisedHeight, 0) \
  X(90, kStatusHeight, 0) \
  X(91, kStatusHeightCopy, 0) \
  X(92, kLayoutHeight, 0) \
  X(93, kLayoutWidth, 0) \
  X(94, kLastSizeType, 0) \
  X(95, kStatusViewSizeType, 0) \
  X(96, kMetaRefreshSeconds, 2) \
  X(97, kAnnounceRubyText, 0) \
  /* the layout chosen at installation */ \
  X(98, kInstallLayout, 2) \
  /* the command of the current zoom level */ \
  X(99, kZoomCommand, 972) \
  /* new browser windows: 0 opened, 1 refused, 2 refused unless the page view allows */ \
  X(100, kNewWindows, 0) \
  X(101, kLargeToolbarImages, 0) \
  X(102, kToolbarLabels, 1) \
  /* the button at each of the toolbar's eleven places */ \
  X(103, kToolbarButton0, 0) \
  X(104, kToolbarButton1, 1) \
  X(105, kToolbarButton2, 2) \
  X(106, kToolbarButton3, 3) \
  X(107, kToolbarButton4, 4) \
  X(108, kToolbarButton5, 5) \
  X(109, kToolbarButton6, 6) \
  X(110, kToolbarButton7, 7) \
  X(111, kToolbarButton8, 8) \
  X(112, kToolbarButton9, 9) \
  X(113, kToolbarButton10, 10) \
  /* the reading mode in force; the hook library reads and writes it too */ \
  X(114, kReadingMode, 0) \
  /* memory only, except the change stamp that lives in the registry only */ \
  X(115, kUnused115, 0) \
  X(116, kChangeStamp, 0) \
  /* the speech language in force (0: follow the page) */ \
  X(117, kCurrentLanguage, 0) \
  /* direction of the page search */ \
  X(118, kSearchDirection, 1)

#define ZELORA_STRING_SETTINGS(X) \
  /* character sets of text preparation */ \
  X(0, kWordDelimiters, "") \
  X(1, kEngineName, "") \
  X(2, kBlankCharacters, "") \
  /* characters always spoken by name */ \
  X(3, kSpokenByName, "`\\") \
  /* sound cues by kind of line */ \
  X(4, kSearchResultCue, "") \
  X(5, kVisitedLinkCue, "") \
  X(6, kLinkCue, "") \
  X(7, kListItemCue, "") \
  X(8, kHeadingCue, "Triple-2.mid") \
  X(9, kMetaTextCue, "") \
  X(10, kActivateableCue, "") \
  /* display classes: font, texts before and after */ \
  X(11, kNormalFont, "") \
  X(12, kSearchResultFont, "") \
  X(13, kVisitedLinkFont, "") \
  X(14, kVisitedLinkTextBefore, "") \
  X(15, kVisitedLinkTextAfter, "") \
  X(16, kLinkFont, "") \
  X(17, kLinkTextBefore, "") \
  X(18, kLinkTextAfter, "") \
  X(19, kListItemFont, "") \
  X(20, kListItemTextBefore, "") \
  X(21, kListItemTextAfter, "") \
  X(22, kHeadingFont, "") \
  X(23, kHeadingTextBefore, "") \
  X(24, kHeadingTextAfter, "") \
  X(25, kMetaTextFont, "") \
  /* the PDF-to-HTML conversion form */ \
  X(26, kPdfConvertForm, kPdfConvertFormDefault) \
  /* written at installation, not read */ \
  X(27, kSchemeList, "JAVASCRIPT MAILTO TELNET") \
  X(28, kFileTypeGroups, kFileTypeGroupsDefault) \
  /* the platform browser's program */ \
  X(29, kPlatformBrowserPath, "") \
  /* custom zoom factor */ \
  X(30, kCustomZoom, "1.0") \
  /* memory only from here */ \
  X(31, kUnused31, "") \
  /* the installation folder with a trailing '/' */ \
  X(32, kProgramFolder, "") \
  /* the last search */ \
  X(33, kSearchText, "") \
  X(34, kSearchEngineDefinition, "")

#define ZELORA_SETTING_ID(number, name, value) name = number,
#define ZELORA_SETTING_NUMBER(number, name, value) number,
#define ZELORA_SETTING_VALUE(number, name, value) value,

enum class BoolSetting : int { ZELORA_BOOL_SETTINGS(ZELORA_SETTING_ID) };
enum class IntSetting : int { ZELORA_INT_SETTINGS(ZELORA_SETTING_ID) };
enum class StringSetting : int { ZELORA_STRING_SETTINGS(ZELORA_SETTING_ID) };

// A table's entry for a setting it does not have.
inline constexpr BoolSetting kNoBoolSetting{-1};
inline constexpr StringSetting kNoStringSetting{-1};

namespace zelora::settings {

inline constexpr int kBoolNumbers[] = {ZELORA_BOOL_SETTINGS(ZELORA_SETTING_NUMBER)};
inline constexpr int kIntNumbers[] = {ZELORA_INT_SETTINGS(ZELORA_SETTING_NUMBER)};
inline constexpr int kStringNumbers[] = {ZELORA_STRING_SETTINGS(ZELORA_SETTING_NUMBER)};

// The values a first start installs, by number.
inline constexpr int kBoolDefaults[] = {ZELORA_BOOL_SETTINGS(ZELORA_SETTING_VALUE)};
inline constexpr int kIntDefaults[] = {ZELORA_INT_SETTINGS(ZELORA_SETTING_VALUE)};
inline constexpr const char* kStringDefaults[] = {ZELORA_STRING_SETTINGS(ZELORA_SETTING_VALUE)};

// Every list runs from 0 without a gap, so a setting's number is its place in the arrays.
template <size_t N>
constexpr bool Consecutive(const int (&numbers)[N]) {
  for (size_t k = 0; k < N; ++k) {
    if (numbers[k] != static_cast<int>(k)) return false;
  }
  return true;
}
static_assert(Consecutive(kBoolNumbers) && Consecutive(kIntNumbers) && Consecutive(kStringNumbers));

struct DisplayClassSettings {
  BoolSetting likeNormal, sizeFollows;
  StringSetting font;
  IntSetting size, red;  // green and blue follow red
  BoolSetting bold;      // italic, underline and strike-out follow
  StringSetting textBefore, textAfter;
};
// The display settings of each class, normal text first: the normal text has no like-normal or size-follows
// flag; only the link, list-item and heading classes have texts before and after.
inline constexpr DisplayClassSettings kDisplayClasses[] = {
    {kNoBoolSetting, kNoBoolSetting, StringSetting::kNormalFont, IntSetting::kNormalSize, IntSetting::kNormalRed,
     BoolSetting::kNormalBold, kNoStringSetting, kNoStringSetting},
    {BoolSetting::kSearchResultLikeNormal, BoolSetting::kSearchResultSizeFollows, StringSetting::kSearchResultFont,
     IntSetting::kSearchResultSize, IntSetting::kSearchResultRed, BoolSetting::kSearchResultBold, kNoStringSetting,
     kNoStringSetting},
    {BoolSetting::kVisitedLinkLikeNormal, BoolSetting::kVisitedLinkSizeFollows, StringSetting::kVisitedLinkFont,
     IntSetting::kVisitedLinkSize, IntSetting::kVisitedLinkRed, BoolSetting::kVisitedLinkBold,
     StringSetting::kVisitedLinkTextBefore, StringSetting::kVisitedLinkTextAfter},
    {BoolSetting::kLinkLikeNormal, BoolSetting::kLinkSizeFollows, StringSetting::kLinkFont, IntSetting::kLinkSize,
     IntSetting::kLinkRed, BoolSetting::kLinkBold, StringSetting::kLinkTextBefore, StringSetting::kLinkTextAfter},
    {BoolSetting::kListItemLikeNormal, BoolSetting::kListItemSizeFollows, StringSetting::kListItemFont,
     IntSetting::kListItemSize, IntSetting::kListItemRed, BoolSetting::kListItemBold,
     StringSetting::kListItemTextBefore, StringSetting::kListItemTextAfter},
    {BoolSetting::kHeadingLikeNormal, BoolSetting::kHeadingSizeFollows, StringSetting::kHeadingFont,
     IntSetting::kHeadingSize, IntSetting::kHeadingRed, BoolSetting::kHeadingBold, StringSetting::kHeadingTextBefore,
     StringSetting::kHeadingTextAfter},
    {BoolSetting::kMetaTextLikeNormal, BoolSetting::kMetaTextSizeFollows, StringSetting::kMetaTextFont,
     IntSetting::kMetaTextSize, IntSetting::kMetaTextRed, BoolSetting::kMetaTextBold, kNoStringSetting,
     kNoStringSetting},
};

// The display classes after normal text, in order: search result, visited link, link, list item, heading, meta
// text. Each class's size is followed by its red, green and blue.
inline constexpr StringSetting kClassFonts[] = {StringSetting::kSearchResultFont, StringSetting::kVisitedLinkFont,
                                                StringSetting::kLinkFont,         StringSetting::kListItemFont,
                                                StringSetting::kHeadingFont,      StringSetting::kMetaTextFont};
inline constexpr IntSetting kClassSizes[] = {IntSetting::kSearchResultSize, IntSetting::kVisitedLinkSize,
                                             IntSetting::kLinkSize,         IntSetting::kListItemSize,
                                             IntSetting::kHeadingSize,      IntSetting::kMetaTextSize};

inline constexpr int kBoolCount = static_cast<int>(std::size(kBoolNumbers));
inline constexpr int kIntCount = static_cast<int>(std::size(kIntNumbers));
inline constexpr int kStringCount = static_cast<int>(std::size(kStringNumbers));

}  // namespace zelora::settings

#undef ZELORA_SETTING_ID
#undef ZELORA_SETTING_NUMBER
#undef ZELORA_SETTING_VALUE

constexpr int Number(BoolSetting id) { return static_cast<int>(id); }
constexpr int Number(IntSetting id) { return static_cast<int>(id); }
constexpr int Number(StringSetting id) { return static_cast<int>(id); }

// The setting `offset` places after `id`, within one block (a class's colour or style, a voice group).
constexpr BoolSetting operator+(BoolSetting id, int offset) { return BoolSetting{Number(id) + offset}; }
constexpr IntSetting operator+(IntSetting id, int offset) { return IntSetting{Number(id) + offset}; }
constexpr StringSetting operator+(StringSetting id, int offset) { return StringSetting{Number(id) + offset}; }
