// The names of the registered window messages the programs exchange. A process registers a name with
// RegisterWindowMessage and gets the same number as every other process of the station; the names are the
// protocol between the browser, the desktop reader, the hook library and the speech services, so they never
// change.
#pragma once

namespace zelora::messages {

// Hook library to the desktop reader: a text or a report command.
inline constexpr char16_t kReport[] = u"nWmReport";
// Desktop reader to a hooked application's window: a request.
inline constexpr char16_t kRequest[] = u"nWmRequest";
// Ends the desktop reader.
inline constexpr char16_t kTovStop[] = u"TOV_STOP";
// Browser and desktop reader: stop speaking, the reader has started, the browser is closing.
inline constexpr char16_t kStopSpeaking[] = u"ZEL_STOP_SPEAKING";
inline constexpr char16_t kStartedTov[] = u"ZEL_STARTED_TOV";
inline constexpr char16_t kClosing[] = u"ZEL_CLOSING";
// Browser to the desktop reader: the keyboard leaves an embedded object.
inline constexpr char16_t kExitObject[] = u"nWmExitObject";
// Hook library to the browser: scroll the view that holds a movie; a movie embedded in a page took the focus.
inline constexpr char16_t kScrollView[] = u"nWmScrollView";
inline constexpr char16_t kEmbeddedObjectActivated[] = u"nWmEmbeddedObjectActivated";
// Speech services: a speech marker was reached.
inline constexpr char16_t kSpeechMarker[] = u"SPCH_MARKER";
// Dial-up to the window that dialled: the connection's progress.
inline constexpr char16_t kRasDialEvent[] = u"RasDialEvent";
// The browser's text view to its frame: the commands of the page-event menu (click, double click, mouse
// over, move and out, focus and blur, key press), in the menu's order.
inline constexpr const char16_t* kPageEventCommands[7] = {
    u"ID_MENU_JSEVENT_MOUSECLICK", u"ID_MENU_JSEVENT_MOUSEDBCLICK", u"ID_MENU_JSEVENT_MOUSEOVER",
    u"ID_MENU_JSEVENT_MOUSEMOVE",  u"ID_MENU_JSEVENT_MOUSEOUT",     u"ID_MENU_JSEVENT_FOCUSBLUR",
    u"ID_MENU_JSEVENT_KEYPRESS",
};

}  // namespace zelora::messages
