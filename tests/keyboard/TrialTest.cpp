// The keyboard trial: a blind user's sessions with zel on a real desktop. zel is installed and started as
// scripts/run does it (scripts/install, then the program with a page's address), from another current folder,
// in a fresh home with default settings and no ZELORA_ variable but the audio file, in a private X server with
// a real window manager (openbox). Keys go to it as real X key events (XTest); pages come from a server on
// 127.0.0.1 that records what forms submit; and what zel says is read back from the speech-output library's
// transcript beside the recording. Each row of the table is a key sequence and the words that must be heard to
// their end after it (and, for a form, what the server must have received, or for a voice, how it sounds in the
// recording); rows wait on the spoken words and on the windows a person waits for, never on fixed sleeps.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "testsupport/FreshHome.h"
#include "testsupport/LocalServer.h"
#include "testsupport/PrivateDisplay.h"
#include "testsupport/Speech.h"
#include "testsupport/StandIn.h"
#include "XKeyboard.h"
#include "testsupport/Support.h"

namespace {

using zelora::desktop::FreshHome;
using zelora::desktop::PrivateDisplay;
using zelora::desktop::StandIn;
using zelora::desktop::XKeyboard;
using zelora::test::FindProgram;
using zelora::test::ReadAll;
using zelora::test::WaitFor;
using zelora::test::html::LocalServer;

// One step of a session. `keys`: key names as X knows them, with "ctrl+", "shift+" and "alt+" before a key to
// hold those while it is pressed, "type:<text>" to type the text ("$" in it is the server's address), and
// "window:<title>" to wait until the desktop's active window has that title ("_" for a blank), as a person
// waits for a dialog before typing into it.
// `said`: words that must all be heard after the keys, in any order. `sent`: what the last request of the
// server's /echo page must hold, when not empty. `absent`: words that must never have been heard by the end.
// `title`: the title of the page the keys open, which must be spoken once after them, as the page's title,
// and never as the window's caption ("<title> - ZEL").
// `ownVoice`: what zel said after the keys is heard in a voice of its own: in zel's recording its median pitch lies
// at least three semitones from that of what it said after the keys of the row before.
struct Row {
  const char* name;
  const char* keys;
  std::vector<const char*> said;
  const char* sent = "";
  std::vector<const char*> absent = {};
  const char* title = "";
  // A row whose fault is known and not mended yet: its keys are not sent, and the run says so.
  bool pending = false;
  bool ownVoice = false;
  // How long the words may take to be heard, in seconds.
  int within = 30;
};

// A session: a browser of its own, started on the first page in a fresh home, and its rows in order. Sessions run
// apart from each other (each is a test of its own, which CTest may run beside the others), so a row never
// depends on what another session did.
struct Session {
  const char* name;
  std::vector<Row> rows;
};

// The first row of every session: the page zel is started with is read as it loads.
const Row kFirstPageRead = {"the first page is read", "", {"Alpha heading", "Paragraph one"}};

// The table. The build makes a test of each session from the lines that open one (`Session{"<Name>", {`).
const std::vector<Session>& Sessions() {
  static const std::vector<Session> sessions = {
    Session{"Pages", {
      {"reading from the top", "ctrl+Home", {"Alpha heading"}},
      {"Right reads the next item", "Right", {"Paragraph one"}},
      {"Space reads on", "space", {"Gamma heading"}},
      {"Ctrl stops the reading and the keys go on", "Control_L ctrl+Home Right", {"Paragraph one"}, "",
       {"Filler paragraph number 30"}},
      {"H jumps to the next heading", "h", {"Beta heading"}},
      {"H again jumps to the one after", "h", {"Gamma heading"}},
      {"Ctrl+O opens an address, whose title is said once",
       "ctrl+o window:Open type:$/fixtures/trial/second.html Return", {"Second page heading"}, "", {}, "Second page"},
      {"F6 goes to the address bar and names it", "F6", {"Address"}},
      {"Enter in the address bar opens its address", "ctrl+a type:$/fixtures/trial/start.html Return",
       {"Alpha heading"}},
      {"Tab reaches the link, Enter follows it and the new page is read", "ctrl+Home Tab Return",
       {"Second page heading"}, "", {}, "Second page"},
      {"Ctrl+O opens the first page again", "ctrl+o window:Open type:$/fixtures/trial/start.html Return",
       {"Alpha heading"}},
      {"the links list shows, and Enter in it takes the reading to the link", "ctrl+l window:Links_List Return",
       {"second page link"}},
      {"Find", "ctrl+Home ctrl+f window:Search type:Gamma Return", {"Gamma heading"}},
      // Ctrl+Shift+D opens the menu of the element read (here the page's own); its items are named as the user
      // moves, and Escape closes it.
      {"the element menu is spoken item by item", "ctrl+shift+d Down Down", {"Forward"}},
      {"a form: capitals, a radio group, a select and a text area",
       "Escape ctrl+o window:Open type:$/fixtures/trial/form.html Return window:Order_form_-_ZEL ctrl+Home Tab Return "
       "window:Form_Field type:Alice Return window:Order_form_-_ZEL Tab Tab Return "
       "Tab Return Down Return "
       "Tab Return window:Form_Field type:Two_words Tab Return window:Order_form_-_ZEL Tab Return",
       {"Echo"}, "name=Alice&size=large&colour=blue&notes=Two_words"},
      // B moves by blocks of text between links and controls: from a list box on to the text after its form, and
      // past the last of them it says so.
      {"B from a list box goes on to the text after the form",
       "ctrl+o window:Open type:$/fixtures/trial/blocks.html Return window:Blocks_-_ZEL ctrl+Home f b",
       {"The text after the form is long enough"}},
      {"B after the last block says there is none", "b", {"There is no next block"}},
      // Typed at once, without waiting for the dialog: the keys that come before it has the keyboard go into it.
      {"an address typed at once after Ctrl+O opens", "ctrl+o type:$/fixtures/trial/second.html Return",
       {"Second page heading"}},
    }},
    Session{"CharactersFramesAndKeypad", {
      // Moving by character over "<b>nets</b> <i>early</i>": the blank between the two elements, which no line of
      // the page holds, is reached both ways and named as a blank in a line is ("space" in character mode); a word
      // move from it goes on to the next word.
      {"a paragraph of two inline elements is read",
       "ctrl+o window:Open type:$/fixtures/trial/inlinewords.html Return window:Inline_words_-_ZEL",
       {"nets early", "End of page"}},
      {"Ctrl+R three times is character mode (a page opens in the default mode)", "ctrl+r ctrl+r ctrl+r",
       {"Character mode"}},
      {"Ctrl+Home then Ctrl+Right reach the second element", "ctrl+Home ctrl+Right", {"early"}},
      {"Left from the second element reaches the blank between", "Left", {"space"}},
      {"Left from the blank reaches the first element", "Left", {"s"}},
      {"Right from the first element reaches the blank between", "Right", {"space"}},
      {"Ctrl+Right from the blank reads the next word", "ctrl+Right", {"early"}},
      {"a frameset's first frame is read as it loads, and the reading goes on to the page's end",
       "ctrl+o window:Open type:$/fixtures/trial/frames.html Return",
       {"Frame 1 of 2", "Words of the left frame", "End of page"}},
      {"Ctrl+Tab from the last frame goes round to the first", "ctrl+Tab", {"Frame 1 of 2. left"}},
      {"Ctrl+Tab reads the second frame, named by its own title", "ctrl+Tab",
       {"Frame 2 of 2. right", "Words of the right frame"}},
      {"an inline frame is a frame of its own, whose text Ctrl+Tab reads",
       "ctrl+o window:Open type:$/fixtures/trial/inline.html Return window:Inline_frame_-_ZEL ctrl+Tab",
       {"inside the inline frame"}},
      // Enter on a button reads the button again; the text its handler changed is heard by reading back to it.
      {"a script's change is heard",
       "ctrl+o window:Open type:$/fixtures/trial/script.html Return window:Script_page_-_ZEL ctrl+Home Tab Return "
       "Left",
       {"The button changed this text"}},
      // Shift+Enter opens the menu of the events a script handles; its items are named as the user moves.
      {"the event menu is spoken item by item", "Right shift+Return Down", {"Mouse click"}},
      // The keypad's reading keys, once the Reading Options turn them on: keypad 5 twice is where-am-I, with Num
      // Lock off (the key gives KP_Begin) and on (KP_5).
      {"the keypad's reading keys are turned on", "Escape alt+s r window:Keypad_Options space", {"check box checked"}},
      {"keypad 5 reads the current item", "Return window:Script_page_-_ZEL KP_Begin", {"Change the text"}},
      {"keypad 5 twice with Num Lock off says where the reading is", "KP_Begin KP_Begin", {"percent into the page"}},
      // Num Lock alone opens the page chosen in the history list, here the page itself, which is read again.
      {"Num Lock goes to the page chosen in the history", "Num_Lock", {"The script has not run"}},
      {"keypad 5 twice with Num Lock on says where the reading is", "KP_5 KP_5", {"percent into the page"}},
      {"F1 opens the help at the topic of the part read", "F1", {"Zelora Help"}},
      {"Tab from the address bar lands on the next pane, which names itself", "F6 Tab", {"History"}},
      {"Shift+Tab from the address bar goes back to the text pane", "shift+F6 shift+Tab", {"Text"}},
      {"Alt+F opens the File menu and Down names the item reached", "alt+f Down", {"Save As"}},
    }},
    Session{"VoicesTablesAndLists", {
      // Voices, tables and selection lists: a link is heard in a voice of its own, not only seen in its colour; a
      // table is read with its headers, in the same way before and after advanced table reading; a selection list
      // opens on its chosen option, and Down and Up move through its options.
      {"a page of text and a link is read as it loads",
       "Escape ctrl+o window:Open type:$/fixtures/trial/voices.html Return window:Voices_-_ZEL", {"Linked words"}},
      {"Ctrl+Home reads the text in the voice of the text", "ctrl+Home", {"Plain words of the page"}},
      {.name = "Right reads the link in a voice of its own", .keys = "Right", .said = {"Linked words"},
       .ownVoice = true},
      {"a table is read with each cell's headers as it loads",
       "ctrl+o window:Open type:$/fixtures/trial/table.html Return window:Season_table_-_ZEL",
       {"Winter Month First 81", "Winter Total 203", "After the table"}},
      {"advanced table reading reads the cells with their headers", "ctrl+Home Right Right Right alt+r v Down Down Left Left",
       {"Month Second"}},
      {"after advanced table reading the table is read as before", "alt+r l ctrl+Home space",
       {"Winter Month First 81", "Winter Total 203", "After the table"}},
      {"and so on a later visit", "ctrl+o window:Open type:$/fixtures/trial/table.html Return window:Season_table_-_ZEL",
       {"Winter Month First 81", "Winter Total 203", "After the table"}},
      {"a page with a selection list is read",
       "ctrl+o window:Open type:$/fixtures/trial/select.html Return window:Fruit_list_-_ZEL", {"After the list"}},
      {"Enter opens the list on its chosen option", "ctrl+Home Tab Return", {"cherry"}},
      {"Down reads the next option", "Down", {"damson"}},
      {"Up reads the option before", "Up", {"cherry"}},
    }},
    Session{"ScriptLists", {
      // A list box that the page's script fills as it loads (new Option), gone through with Down to its end and on
      // to the words after it on its line; a link whose click handler opens a pop-up window reads its page there.
      {"a list that the page's script filled is read",
       "Escape ctrl+o window:Open type:$/fixtures/trial/scriptlist.html Return window:Script_list_-_ZEL",
       {"list box with 2 options", "Words after the list"}},
      {"Enter opens the list on its chosen option", "ctrl+Home Tab Return", {"red"}},
      {"Down reads the next option", "Down", {"green"}},
      {"Down from the last option reads the end of the list", "Down", {"end of list box"}},
      {"Down from the end of the list reads the words after it on its line", "Down", {"Words after the list"}},
      {"a pop-up link opens its page in a new window", "Tab Return", {"Second page heading"}},
    }},
    Session{"FrameLinks", {
      // Frames: a page is read to its end through its frames; a link opens a page in a frame (the one its target
      // names, or the inline frame it stands in), which is read as a frame entered, and the keys go on in it and in
      // the rest of the page; a META refresh goes to the address it gives in quotes.
      {"a frameset is read to its end, frame after frame",
       "Escape ctrl+o window:Open type:$/fixtures/trial/targets.html Return",
       {"Words of the right frame", "The news link", "End of page"}},
      {"a link into the frame its target names opens there and is read", "ctrl+Home Tab Return",
       {"News heading", "Words of the news page"}, "", {"There is no page"}},
      {"the keys go on in the rest of the frameset", "ctrl+Tab", {"The menu of the page"}},
      {"a page with an inline frame is read to its end, its title said once",
       "ctrl+o window:Open type:$/fixtures/trial/linkedinline.html Return",
       {"Words before the linked inline frame", "The inner news link", "End of page"}, "", {},
       "Linked inline frame"},
      {"a link in an inline frame opens there and is read", "ctrl+Home Tab Return",
       {"News heading", "Words of the news page"}},
      {"the keys go on in the rest of the page around the inline frame", "ctrl+Tab",
       {"Words before the linked inline frame"}},
      {"a META refresh goes to the address it gives in quotes",
       "ctrl+o window:Open type:$/fixtures/trial/refresh.html Return", {"Second page heading"}, "", {},
       "Second page"},
    }},
    Session{"PanesModesAndFiles", {
      // Panes, reading modes, speech settings and files: every pane passes the keys on, a file opens by its path,
      // the file chooser is a dialog the desktop reader reads.
      {"Ctrl+O opens a file named by its path from the root",
       "Escape ctrl+o window:Open type:" ZELORA_SOURCE_DIR "/tests/fixtures/html/browser/trial/panes.html Return",
       {"Panes heading"}, "", {}, "Panes page"},
      {"Shift+F6 from the text pane reaches the page pane", "shift+F6", {"Graphics"}},
      {"F6 from the page pane goes on to the text pane", "F6", {"Text"}},
      {"the reading keys work in the page pane", "shift+F6 ctrl+Home", {"Panes heading"}},
      {"Tab in the page pane reads the next link", "Tab", {"the only link"}},
      {"Shift+F6 from the page pane goes back to the status pane", "shift+F6", {"Status"}},
      {"F6 from the status pane reaches the page pane", "F6", {"Graphics"}},
      {"and F6 once more the text pane", "F6", {"Text"}},
      {"the page summary counts the links and controls", "ctrl+g", {"2 links and controls"}},
      {"the Read menu's caret mode is named for what it is", "alt+r o", {"Caret mode."}},
      {"Ctrl+Shift+R goes back to the reading mode before", "ctrl+shift+r", {"Line mode"}},
      {"Find reaches the table", "ctrl+f window:Search ctrl+a type:Season Return", {"Season"}},
      {"advanced table reading says a cell's place apart from its span", "alt+r v Right",
       {"column 1 of this cell spans 2 columns"}},
      {"Ctrl+R leaves advanced table reading", "ctrl+r", {"Line mode"}},
      {"a text area's new text is read back after OK",
       "Tab Tab Return window:Form_Field ctrl+a type:New_story Tab Return window:Panes_page_-_ZEL", {"New_story"}},
      {"the speech settings open on the class of speech", "alt+s s window:Speech_Settings", {"Class of speech"}},
      {"a page rate is chosen there", "shift+Tab shift+Tab Down", {"speed 11"}},
      {"the speech settings open again after OK", "Return window:Panes_page_-_ZEL alt+s s window:Speech_Settings",
       {"Class of speech"}},
      {"and show the rate chosen", "shift+Tab shift+Tab", {"speed 11"}},
      {"and is the rate Ctrl+Add starts from", "Escape window:Panes_page_-_ZEL ctrl+KP_Add", {"Speech rate 180"}},
      {"a refused connection is not called a missing server", "ctrl+o window:Open type:http://127.0.0.1:1/ Return",
       {"Cannot connect to server"}},
      {"Browse... opens a file chooser that is read as a dialog", "ctrl+o window:Open alt+b window:Open_File",
       {"File name"}},
      {"the file chosen there opens",
       "type:" ZELORA_SOURCE_DIR "/tests/fixtures/html/browser/trial/second.html Return window:Open Return",
       {"Second page heading"}},
    }},
    Session{"PageScript", {
      // Page script: nodes it puts in are read as the page's own, and its alert, confirm and prompt are dialogs
      // whose texts are heard, whose answers reach the script, and which a page cannot keep open without end.
      {"a page its load handler fills in is read whole",
       "Escape Escape ctrl+o window:Open type:$/fixtures/trial/loaded.html Return",
       {"Filled in heading", "Inserted item", "Parsed item", "Appended item", "North", "South",
        "Closing text of the page"}},
      {"what a page's timer puts in is read", "ctrl+o window:Open type:$/fixtures/trial/timer.html Return "
       "window:Filled_by_a_timer_-_ZEL ctrl+Home space", {"Inserted item", "Appended item", "North", "South"}},
      {"what a button's script puts in is read in place after the button",
       "ctrl+o window:Open type:$/fixtures/trial/clicked.html Return window:Filled_by_a_button_-_ZEL ctrl+Home Tab "
       "Return Right", {"Filled in heading"}},
      {"a page's confirm is a dialog whose question is heard",
       "ctrl+o window:Open type:$/fixtures/trial/dialogs.html Return window:Page_dialogs_-_ZEL ctrl+Home Tab Return "
       "window:Message_from_the_page", {"Keep the answers"}},
      {"OK answers it, and the prompt's question is heard", "Return", {"Your name"}},
      {"the prompt takes the answer typed, and the alert says it", "ctrl+a type:Alice Return", {"Thank you Alice"}},
      {"the answers are read in place after the button", "Return window:Page_dialogs_-_ZEL Right",
       {"Kept true, name Alice"}},
      {"a page that alerts without end shows its alert", "ctrl+o window:Open type:$/fixtures/trial/loop.html Return",
       {"Again and again"}},
      {"the alert comes again", "Return", {"Again and again"}},
      {"and again", "Return", {"Again and again"}},
      {"then no more, and the page is read", "Return", {"Text under the alerts"}},
      {"the browser's keys work: Alt+Left goes back", "alt+Left", {"No answers yet"}},
      // Listeners, as everyday pages add them: the page's content loaded fills it in, and a button's click listener
      // shows what it hid by its class, read in place after the button.
      {"a page its listeners fill in is read whole",
       "ctrl+o window:Open type:$/fixtures/trial/listeners.html Return window:Listeners_-_ZEL",
       {"Filled by a listener", "Words after the box"}, "", {"Not filled"}},
      {"a button's listener shows the box after it", "ctrl+Home Tab Return Right", {"Words of the box"}},
    }},
    Session{"FavoritesAndInternetOptions", {
      // Favourites and the browser control's options, and the commands on keys of their own: Add to Favorites asks
      // for the name and the folder, and asks again before it replaces a favourite; Internet Options set the home
      // page, page script and the proxy, and delete the cookies; Ctrl+U shows the page's source, Shift+F1 the
      // help's start page.
      {"a page to keep is opened", "ctrl+o window:Open type:$/fixtures/trial/second.html Return",
       {"Second page heading"}},
      {"Ctrl+D opens Add Favorite, which suggests the page's title", "window:Second_page_-_ZEL ctrl+d window:Add_Favorite",
       {"Add Favorite Name: edit Second page"}},
      {"Enter adds the page to the favourites", "Return", {"Added to favorites: Second page"}},
      {"a favourite of the same name is not replaced without a question", "ctrl+d window:Add_Favorite Return",
       {"exists already. Replace it?"}},
      {"No keeps it and goes back to the dialog", "alt+n window:Add_Favorite", {"Name: edit"}},
      {"the favourite is on the Favorites menu and opens its page",
       "Escape ctrl+o window:Open type:$/fixtures/trial/start.html Return window:Trial_start_-_ZEL alt+a Down Down "
       "Return", {"Second page heading"}},
      {"Internet Options set the home page, which Alt+Home opens",
       "alt+s i window:Internet_Options ctrl+a type:$/fixtures/trial/start.html Return alt+Home", {"Alpha heading"}},
      {"Internet Options turn page script off", "alt+s i window:Internet_Options alt+r",
       {"Run the scripts of pages check box not checked"}},
      {"then a button's script does not run",
       "Return ctrl+o window:Open type:$/fixtures/trial/script.html Return window:Script_page_-_ZEL ctrl+Home Tab "
       "Return Left", {"The script has not run"}, "", {"The button changed this text"}},
      {"Internet Options delete the cookies",
       "ctrl+o window:Open type:$/cookie/set Return window:Cookie_set_-_ZEL alt+s i window:Internet_Options alt+o",
       {"Cookies deleted"}},
      {"a page then gets no cookie: its title, the cookie it got, is none",
       "Return window:Internet_Options Escape window:Cookie_set_-_ZEL ctrl+o window:Open type:$/cookie/show Return",
       {"The page is empty"}, "", {}, "none"},
      {"Internet Options turn a proxy on", "alt+s i window:Internet_Options alt+p",
       {"Use a proxy server check box checked"}},
      {"the proxy given carries the pages",
       "Tab type:$ Return ctrl+o window:Open type:http://proxied.invalid/fixtures/trial/second.html Return",
       {"Second page heading"}},
      {"Ctrl+U shows the page's source", "window:Second_page_-_ZEL ctrl+u", {"<h1>Second page heading</h1>"}},
      {"Shift+F1 opens the help's start page", "shift+F1", {"Zelora Help"}},
    }},
    Session{"HugePages", {
      // A hostile page of megabytes is shown and read (its title or its end heard), and zel answers its keys
      // while the page is that big: the reading stops, and H jumps over the page's body to the heading after
      // it, within the row's bound, not minutes later.
      {"half a megabyte of bytes that are no UTF-8", "ctrl+o window:Open type:$/huge/bytes?500000 Return",
       {"Huge page"}},
      {"keys are answered on it", "Control_L ctrl+Home h", {"Closing heading"}},
      {"half a million entities, read to the end", "ctrl+o window:Open type:$/huge/entities?500000 Return",
       {"Opening heading", "Closing words"}},
      {"keys are answered on it", "Control_L ctrl+Home h", {"Closing heading"}},
      // A page of the same title as the last is not announced by its title again: its reading is what is heard.
      {"a table of three hundred thousand cells", "ctrl+o window:Open type:$/huge/table?300000 Return",
       {"Opening heading"}},
      {"keys are answered on it", "Control_L ctrl+Home h", {"Closing heading"}},
      // One paragraph of a megabyte without a sentence end: its reading begins within the bound.
      {"one paragraph of a megabyte", "ctrl+o window:Open type:$/huge/paragraph?1000000 Return",
       {"Opening heading words of one endless paragraph"}},
      {"keys are answered on it", "Control_L ctrl+Home h", {"Closing heading"}},
      // Select All on a page of tens of thousands of paragraphs shows them all and says so within the bound.
      {"paragraphs of six megabytes", "ctrl+o window:Open type:$/huge/paragraphs?6000000 Return",
       {"Opening heading"}},
      {"Select All on it is said done", "Control_L ctrl+a", {"All text selected"}},
    }},
    Session{"HostilePages", {
      // Frames that show nothing (one that would show the page around it stays blank) are passed over: the reading
      // goes on from a blank first frame to the next, and a blank last one is the end of the page.
      {"a blank first frame is passed over, and a blank last inline frame ends the page",
       "ctrl+o window:Open type:$/fixtures/trial/blankframes.html Return",
       {"Words before the blank inline frame", "End of page"}, "", {"The frames of this page are empty"}},
      // A page's script writes anew the text just read (as a clock does): the next move goes on from there.
      {"a status is read after its button, which has it changed later",
       "ctrl+o window:Open type:$/fixtures/trial/status.html Return window:Status_page_-_ZEL ctrl+Home Tab Return Right",
       {"Status: waiting"}},
      {"the script changes it", "window:Message_from_the_page", {"Status changed"}},
      {"the next move goes on past the changed status", "Return window:Status_page_-_ZEL Right",
       {"Words after the status"}},
      {"a page whose clock ticks is read on to its end",
       "ctrl+o window:Open type:$/fixtures/trial/clock.html Return",
       {"Closing words of the clock page", "End of page"}},
    }},
    Session{"RestlessPages", {
      // A page whose script loads it anew as soon as it is shown, without end: the user's keys are still taken
      // between its loads. The View menu's Stop (its second "t") ends the loop, and the reading keys work on the
      // page it left shown.
      {"a page that loads itself anew at once, over and over",
       "ctrl+o window:Open type:$/fixtures/trial/restless.html Return window:Restless_page_-_ZEL", {}},
      {.name = "Stop ends it, and the reading keys work on it, within seconds",
       .keys = "alt+v t t Return Control_L ctrl+Home h",
       .said = {"Last restless heading"},
       .within = 10},
    }},
    Session{"TakenOutUnderTheReader", {
      // A button's script takes out the part of the page the reader is in, the button with it: once a move meets
      // the change, the next reads on from before that part instead of meeting the change again.
      {"a button takes out the box around it",
       "ctrl+o window:Open type:$/fixtures/trial/boxgone.html Return window:Box_page_-_ZEL ctrl+Home f Return",
       {"Take the box out"}},
      {"a move on meets the change", "Right Right", {"The page has changed"}},
      {"the next move reads what follows the box", "Right", {"Words after the box"}},
    }},
    Session{"ListsFramesAndScript", {
      // An opened list says its state and its chosen option apart.
      {"a page of lists is read",
       "Escape ctrl+o window:Open type:$/fixtures/trial/lists.html Return window:Lists_-_ZEL", {"After the lists"}},
      {"Enter opens the list, its state and its chosen option said apart", "ctrl+Home Tab Return",
       {"expanded two selected"}},
      {"Escape closes the list and says so, and what stays chosen", "Escape", {"collapsed two selected"}},
      // A closed DETAILS is read as its summary, a button, alone; the button opens it, and what it shows is read
      // after it.
      {"a closed details is read as its summary alone, a button",
       "ctrl+o window:Open type:$/fixtures/trial/details.html Return window:Details_page_-_ZEL ctrl+Home Tab",
       {"More about the trip button"}},
      {"the next item after the summary is the page's, past the details", "Right", {"Words after the details"}},
      {"the summary's button opens the details, whose words are read after it", "shift+Tab Return Right",
       {"Folded words of the trip"}},
      // A link's script sends the frame before it to another page, which is read as a link's target is.
      {"a frameset whose menu's link is scripted is read",
       "ctrl+o window:Open type:$/fixtures/trial/scripttargets.html Return", {"The scripted news link", "End of page"}},
      {"the scripted link opens its page in the frame before it", "ctrl+Home Tab Return",
       {"News heading", "Words of the news page"}},
    }},
    Session{"AddedFrames", {
      // Inline frames that a page's script puts in once the page is shown load and are read as frames of the page.
      {"a frame the page's script adds as it loads is read with the page",
       "Escape ctrl+o window:Open type:$/fixtures/trial/addedframes.html Return window:Added_frames_-_ZEL "
       "ctrl+Home ctrl+Tab",
       {"Words inside the inline frame"}, "", {"not available"}},
      {"a button in the page adds another frame", "ctrl+Tab ctrl+Home Tab Return", {"Add the news frame"}},
      {"Ctrl+Tab reads the frame the button added", "ctrl+Tab",
       {"Frame 2 of 3", "News heading", "Words of the news page"}, "", {"not available"}},
      // Frames that each page's load adds, three deep: the page is heard once, from its title on, each frame named
      // where it landed (by its frame element's title, else its page's), and reading on goes into each frame in
      // turn to the end; no frame's load stops the reading or is announced.
      {"frames that load scripts add are read where they land, the page once",
       "ctrl+o window:Open type:$/fixtures/trial/deepframes.html Return",
       {"Words after the frames", "Inline frame 2: Outer", "Words of level one", "Inline frame 3: Level two",
        "Words of level two", "Inline frame 4: Inner", "Words inside the inline frame", "End of page"},
       "", {"trial/deeptwo.html"}, "Deep frames"},
    }},
    Session{"HostileMarkup", {
      // A list box of a hundred thousand options is read as one control, and the page goes on after it.
      {"a list box of a hundred thousand options", "ctrl+o window:Open type:$/huge/select?100000 Return",
       {"list box with 100000 options", "Closing words"}},
      {"keys are answered on it", "Control_L ctrl+Home h", {"Closing heading"}},
      // A title of a megabyte, shown in the status pane as it is said: the page is read after it.
      {"a title of a megabyte without a blank", "ctrl+o window:Open type:$/huge/title?1000000 Return",
       {"Closing words"}},
      // A server's redirect and a page's refresh to an address of megabytes are refused as a typed one is.
      {"a redirect to an address of two megabytes", "ctrl+o window:Open type:$/redirect/long?2000000 Return",
       {"Invalid syntax error", "The address is not valid"}},
      {"a refresh to an address of two megabytes", "ctrl+o window:Open type:$/refresh/long?2000000 Return",
       {"Invalid syntax error", "The address is not valid"}},
      // A page whose refresh loads it anew at once cuts every reading short; Stop ends its refreshes.
      {"a page that refreshes itself at once",
       "ctrl+o window:Open type:$/fixtures/trial/refreshing.html Return window:Refreshing_page_-_ZEL", {}},
      {.name = "Stop ends its refreshes, and a long heading is heard to its end",
       .keys = "alt+v t t Return Control_L ctrl+Home h",
       .said = {"from its first word to its very last one"},
       .within = 20},
    }},
    Session{"CrowdedPages", {
      // Pages of tens of thousands of links, headings or fields, an image map of ten thousand areas and a row of a
      // thousand cells: each is read, and the keys that move by link, heading or field are answered at once on it,
      // from its end back.
      // Its first line holds the heading and every link, and is said as one utterance: only its title is heard
      // whole before the keys cut that line short.
      {"a page of fifty thousand links, its title said", "ctrl+o window:Open type:$/huge/links?50000 Return",
       {"Huge page"}},
      {.name = "Shift+Tab from its end reaches its last link", .keys = "Control_L ctrl+End shift+Tab",
       .said = {"Link 49999"}, .within = 10},
      {"a page of twenty thousand headings", "ctrl+o window:Open type:$/huge/headings?20000 Return",
       {"Opening heading"}},
      {.name = "Shift+H from its end reaches one of its last headings", .keys = "Control_L ctrl+End shift+h",
       .said = {"Heading level 3 Heading 1999"}, .within = 10},
      {"a form of ten thousand fields", "ctrl+o window:Open type:$/huge/controls?10000 Return", {"Opening heading"}},
      {.name = "Shift+F from its end reaches its last field", .keys = "Control_L ctrl+End shift+f",
       .said = {"Field 9999"}, .within = 10},
      {"an image map of ten thousand areas", "ctrl+o window:Open type:$/huge/areas?10000 Return", {"Opening heading"}},
      {.name = "the page after the map is reached", .keys = "Control_L ctrl+End", .said = {"Closing words"},
       .within = 10},
      {"a row of a thousand cells", "ctrl+o window:Open type:$/huge/columns?1000 Return", {"Opening heading"}},
      {.name = "the page after the row is reached", .keys = "Control_L ctrl+End", .said = {"Closing words"},
       .within = 10},
    }},
    Session{"EndlessPages", {
      // Pages whose answer never ends are read once they have come: one whose server keeps the connection open
      // after the page, one that sends more and more blank lines after it. A page that never comes is said to be
      // loading, and the View menu's Stop ends its load at once and says so.
      {.name = "a page whose server keeps the connection open after it is read",
       .keys = "ctrl+o window:Open type:$/open/fixtures/trial/second.html Return",
       .said = {"Second page heading"},
       .within = 15},
      {.name = "a page whose answer goes on without end after it is read",
       .keys = "ctrl+o window:Open type:$/endless/fixtures/trial/start.html Return",
       .said = {"Alpha heading"},
       .within = 15},
      {.name = "a page that never comes is said to be loading, the cue heard whole",
       .keys = "ctrl+o window:Open type:$/hang Return",
       .said = {"Loading http"},
       .within = 10},
      {.name = "Stop ends its load at once and says so", .keys = "alt+v t t Return", .said = {"Stopped"}, .within = 5},
      {.name = "the reading keys work on the page left shown", .keys = "ctrl+Home", .said = {"Alpha heading"},
       .within = 10},
      // A page whose server falls silent in its middle for longer than a sixth of the load's time limit is read as
      // far as it came once that time is up, and what comes after the silence is read where it was added.
      {.name = "a page whose server falls silent in its middle is read as far as it came",
       .keys = "ctrl+o window:Open type:$/stall/11 Return",
       .said = {"Last words before the silence"},
       .within = 25},
      {.name = "what came after the silence is read next", .keys = "Control_L h",
       .said = {"After the silence"}, .within = 10},
    }},
    Session{"FramesetsInFramesAndEverydayPages", {
      // A frameset whose last frame is a frameset of its own: reading on announces each frame reached, and Find
      // from the first frame, once the reading on has gone ahead to the last, searches on from where the user is,
      // in reading order, into the frames after it.
      {"a frameset in a frameset is read, each frame announced",
       "Escape ctrl+o window:Open type:$/fixtures/trial/findframes.html Return",
       {"Frame 2: Find frames", "Frame 3: Find frames", "Frame 4: Find frames", "marmalade", "End of page"}},
      {"Ctrl+Tab goes round to the first frame", "ctrl+Tab", {"Frame 1 of 4"}},
      {"Find from the first frame finds words of the second", "Control_L ctrl+f window:Search ctrl+a type:quince Return",
       {"Frame 2: Find frames", "quince"}},
      // Everyday pages: a skip link lands on its target and reads from there; a button's script shows a panel
      // after it; a form's script writes its error beside the field instead of sending the form.
      {"an everyday page is read", "ctrl+o window:Open type:$/fixtures/trial/everyday.html Return "
       "window:Everyday_page_-_ZEL", {"Main words of the page"}},
      {"the skip link lands on its target and reads from there", "ctrl+Home Return", {"Main content heading"}},
      {"a button shows the panel after it", "Tab Tab Tab Tab Tab Return Right", {"Words of the panel"}},
      {"a form's script writes its error beside the field", "Tab Tab Return Left",
       {"Enter an address with an at sign"}},
    }},
    Session{"FrameHistoryAndSrcdoc", {
      // Back and Forward after a link that opened its page in a frame move that frame, not the whole page.
      {"a frameset is read", "Escape ctrl+o window:Open type:$/fixtures/trial/targets.html Return",
       {"Words of the right frame", "The news link", "End of page"}},
      {"a link opens its page in the frame its target names", "ctrl+Home Tab Return",
       {"News heading", "Words of the news page"}},
      {"Back takes that frame back to its page", "alt+Left", {"Words of the right frame"}},
      {"Forward brings the linked page back into the frame, where the reading was", "alt+Right",
       {"Frame 1 of 2", "Words of the news page"}},
      // An inline frame written in its srcdoc shows it, and its links are read against the page's address.
      {"an inline frame's srcdoc is read as its page",
       "ctrl+o window:Open type:$/fixtures/trial/srcdoc.html Return window:Inline_page_-_ZEL",
       {"Words written into the inline frame", "The written news link"}, "", {"Words inside the inline frame"}},
      {"a link in the srcdoc opens its page in the frame", "ctrl+Home Tab Return",
       {"News heading", "Words of the news page"}},
    }},
  };
  return sessions;
}

// The words of a transcript's text in small letters, one space apart: the speech codes in it (a back-quote, a
// code's letters and its number: "`vs40", "`v2") part words as the voice does, so "Gamma`v1`vs40heading" is
// "gamma heading".
std::string Words(const std::string& text) {
  std::string words;
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '`') {
      while (i + 1 < text.size() && std::isalpha(static_cast<unsigned char>(text[i + 1]))) ++i;
      while (i + 1 < text.size() && std::isdigit(static_cast<unsigned char>(text[i + 1]))) ++i;
      c = ' ';
    }
    if (std::isspace(c)) {
      if (!words.empty() && words.back() != ' ') words += ' ';
    } else {
      words += static_cast<char>(std::tolower(c));
    }
  }
  return words;
}

// What was heard: the lines of the transcript whose utterance was spoken to its end or talked without marks
// ("heard: " and "said: "), as words; an utterance cut short may never have been heard.
std::string Heard(const std::string& transcript) {
  std::istringstream lines(ReadAll(transcript));
  std::string heard;
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("heard: ", 0) == 0 || line.rfind("said: ", 0) == 0)
      heard += Words(line.substr(line.find(' ') + 1)) + "\n";
  return heard;
}

// Every utterance of the transcript, whatever its fate, as words, one entry each.
std::vector<std::string> Utterances(const std::string& transcript) {
  std::istringstream lines(ReadAll(transcript));
  std::vector<std::string> all;
  for (std::string line; std::getline(lines, line);)
    if (const size_t colon = line.find(": "); colon != std::string::npos) {
      std::string words = Words(line.substr(colon + 2));
      if (!words.empty() && words.back() == ' ') words.pop_back();
      all.push_back(words);
    }
  return all;
}

// zel's recording of its speech: the file "speech*.wav" of `folder` that process `pid` holds open at the speech
// runtime's rate; the largest when it holds several (a sound being played holds one for a moment). Empty when there
// is none yet.
std::string SpeechRecordingOf(pid_t pid, const std::string& folder) {
  std::string found;
  off_t largest = -1;
  const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
  DIR* dir = opendir(fds.c_str());
  if (!dir) return found;
  while (const dirent* entry = readdir(dir)) {
    char target[4096];
    const ssize_t n = readlink((fds + "/" + entry->d_name).c_str(), target, sizeof target - 1);
    if (n <= 0) continue;
    const std::string path(target, static_cast<size_t>(n));
    if (path.rfind(folder + "/speech", 0) != 0 || path.size() < 4 || path.substr(path.size() - 4) != ".wav") continue;
    struct stat st{};
    std::ifstream in(path, std::ios::binary);
    unsigned char header[28] = {};
    if (stat(path.c_str(), &st) != 0 || !in.read(reinterpret_cast<char*>(header), sizeof header)) continue;
    const uint32_t rate = header[24] | header[25] << 8 | header[26] << 16 | static_cast<uint32_t>(header[27]) << 24;
    if (rate == 22050 && st.st_size > largest) largest = st.st_size, found = path;
  }
  closedir(dir);
  return found;
}

// The samples a recording holds so far.
size_t SamplesOf(const std::string& recording) {
  struct stat st{};
  if (recording.empty() || stat(recording.c_str(), &st) != 0 || st.st_size < 44) return 0;
  return static_cast<size_t>(st.st_size - 44) / 2;
}

// The median pitch of the samples [from, to) of a recording.
double PitchBetween(const zelora::test::Wav& wav, size_t from, size_t to) {
  to = std::min(to, wav.samples.size());
  if (from >= to) return 0;
  return zelora::test::MedianPitch(std::vector<int16_t>(wav.samples.begin() + static_cast<long>(from),
                                                        wav.samples.begin() + static_cast<long>(to)),
                                   wav.rate);
}

// Presses one token of a row: a key ("Right", "ctrl+shift+Tab"), "type:<text>", or "window:<title>".
void Press(XKeyboard& keyboard, const std::string& token, const std::string& address) {
  if (token.rfind("window:", 0) == 0) {
    std::string title = token.substr(7);
    std::replace(title.begin(), title.end(), '_', ' ');
    EXPECT_TRUE(WaitFor([&] { return keyboard.ActiveTitle() == title; }, 30))
        << "no window \"" << title << "\", but \"" << keyboard.ActiveTitle() << "\"";
    return;
  }
  if (token.rfind("type:", 0) == 0) {
    std::string text = token.substr(5);
    for (size_t at; (at = text.find('$')) != std::string::npos;) text.replace(at, 1, address);
    EXPECT_TRUE(keyboard.Type(text)) << token;
    return;
  }
  EXPECT_TRUE(keyboard.Press(token)) << token;
}

class KeyboardTrial : public testing::TestWithParam<Session> {};

TEST_P(KeyboardTrial, ABlindUsersSessionOnADesktop) {
  const Session& session = GetParam();
  const std::string openbox = FindProgram("openbox");
  if (FindProgram("Xvfb").empty() || openbox.empty())
    GTEST_SKIP() << "Xvfb or openbox is not installed (scripts/deps installs them)";
  PrivateDisplay server("1280x1024x24");
  ASSERT_FALSE(server.Number().empty()) << "Xvfb did not start";
  XKeyboard keyboard(":" + server.Number());
  ASSERT_TRUE(keyboard.IsOpen()) << "no XTest on the private display";

  const std::string folder = zelora::test::TempDir("trial");
  const FreshHome home(folder, server.Number());

  StandIn manager(home.Command({openbox, "--sm-disable"}), folder + "/openbox.txt");
  ASSERT_TRUE(WaitFor([&] { return keyboard.HasWindowManager(); }, 30))
      << "openbox did not take the display";

  LocalServer pages;
  const std::string address = "http://127.0.0.1:" + std::to_string(pages.Port());
  const std::string program = zelora::test::ProgramDir();

  // scripts/run's set-up, then the browser from another current folder, with the first page's address.
  StandIn install(home.Command({FindProgram("bash"), std::string(ZELORA_SOURCE_DIR) + "/scripts/install", program}),
                  folder + "/install.txt");
  ASSERT_EQ(install.Wait(60000), 0) << ReadAll(folder + "/install.txt");
  ASSERT_EQ(chdir(home.Home().c_str()), 0);
  StandIn zel(home.Command({program + "/zel", address + "/fixtures/trial/start.html"}), folder + "/zel.txt");

  size_t heard = 0;  // the length of what was heard before the row's keys
  std::string recording;
  size_t spokenBefore = 0, spokenBeforeLast = 0;  // samples recorded before the keys of this row and of the last
  std::vector<Row> rows = {kFirstPageRead};
  rows.insert(rows.end(), session.rows.begin(), session.rows.end());
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    if (row.pending) {
      std::printf("pending row: %s\n", row.name);
      continue;
    }
    if (recording.empty()) recording = SpeechRecordingOf(zel.pid(), folder);
    spokenBeforeLast = spokenBefore;
    spokenBefore = SamplesOf(recording);
    const size_t requests = pages.RequestsFor("/echo").size();
    const size_t linesBefore = Utterances(home.Transcript()).size();
    std::istringstream keys(row.keys);
    for (std::string key; keys >> key;) Press(keyboard, key, address);
    const bool said = WaitFor(
        [&] {
          const std::string now = Heard(home.Transcript());
          const std::string since = now.size() > heard ? now.substr(heard) : std::string();
          for (const char* word : row.said)
            if (since.find(Words(word)) == std::string::npos) return false;
          return true;
        },
        row.within);
    const std::string all = ReadAll(home.Transcript());
    EXPECT_TRUE(said) << "after \"" << row.keys << "\" zel said:\n" << all;
    if (*row.sent) {
      const auto got = pages.RequestsFor("/echo");
      ASSERT_GT(got.size(), requests) << "nothing was submitted";
      EXPECT_EQ(got.back().query, row.sent);
    }
    if (row.ownVoice && said) {
      ASSERT_FALSE(recording.empty()) << "zel's recording was not found";
      const zelora::test::Wav wav = zelora::test::ReadWav(recording);
      const double before = PitchBetween(wav, spokenBeforeLast, spokenBefore);
      const double now = PitchBetween(wav, spokenBefore, wav.samples.size());
      ASSERT_GT(before * now, 0) << "no voiced speech recorded";
      std::printf("voice of its own: %.0f Hz after the keys, %.0f Hz before\n", now, before);
      EXPECT_GE(std::abs(12 * std::log2(now / before)), 3.0) << now << " Hz after the keys, " << before << " Hz before";
    }
    if (*row.title) {
      // Every utterance since the keys, heard to its end or not: the title once, the caption never.
      const std::vector<std::string> all = Utterances(home.Transcript());
      int titles = 0, captions = 0;
      for (size_t i = linesBefore; i < all.size(); ++i) {
        titles += all[i] == Words(row.title);
        captions += all[i].find(Words(std::string(row.title) + " - ZEL")) != std::string::npos;
      }
      EXPECT_EQ(titles, 1) << "the title \"" << row.title << "\"";
      EXPECT_EQ(captions, 0) << "the caption of \"" << row.title << "\"";
    }
    heard = Heard(home.Transcript()).size();
    if (!said) break;  // the rows after it start from where this one should have ended
  }
  const std::string all = Heard(home.Transcript());
  for (const Row& row : rows)
    for (const char* word : row.absent)
      EXPECT_EQ(all.find(Words(word)), std::string::npos) << row.name << ": \"" << word << "\" was heard";
  // Ended as the desktop ends it: the browser tells its desktop reading program and closes.
  kill(zel.pid(), SIGTERM);
  EXPECT_EQ(zel.Wait(30000), 0) << ReadAll(folder + "/zel.txt");
}

INSTANTIATE_TEST_SUITE_P(Sessions, KeyboardTrial, testing::ValuesIn(Sessions()),
                         [](const testing::TestParamInfo<Session>& info) { return std::string(info.param.name); });

}  // namespace
