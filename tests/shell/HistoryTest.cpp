// The history pane and its file, in a plain frame of the class library that plays the main frame's port:
// the file round trip (CR and LF dropped, saved at once and atomically, a save cut short keeps the old file),
// the loading rules, visits and removals, the keys, the mouse, the focus and the pane width it records.
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTreeWidget>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "browser/reader/Announcer.h"
#include "browser/shell/history/HistoryView.h"
#include "speech_services/lines/LineListOutput.h"
#include "speech_services/settings/ResourceStrings.h"
#include "speech_services/settings/Settings.h"
#include "testsupport/Support.h"
#include "win/display.h"
#include "win/files.h"
#include "win/keys.h"
#include "testsupport/QtApp.h"
#include "zelres/StringIds.h"

namespace {

using zelora::test::StartQt;

constexpr time_t kNow = 1765800000;  // a fixed calendar clock

std::string S(int id) { return LoadResString(static_cast<UINT>(id)); }

// What the announcer's speak channel was given: "say <text>", with "stop" before a flush.
class SpokenLines : public ILineListOutput {
 public:
  std::vector<std::string> calls;
  void SetLines(CLineList* lines) override {
    std::string text;
    for (int i = 0; lines && i < lines->GetCount(); ++i) {
      const CLineRecord* r = lines->GetAt(i);
      const std::string& t = r->GetText();
      text += r->length < 0 ? t.substr(static_cast<size_t>(r->start)) : t.substr(static_cast<size_t>(r->start), static_cast<size_t>(r->length));
    }
    calls.push_back("say " + text);
  }
  void Stop() override { calls.push_back("stop"); }
  std::string Last() const {
    for (auto it = calls.rbegin(); it != calls.rend(); ++it) {
      if (it->rfind("say ", 0) == 0) return it->substr(4);
    }
    return "";
  }
};

// The main frame's port: records what the view asks of it.
class HostFrame : public CFrameWnd, public IHistoryFrame {
 public:
  CSettings* settings = nullptr;
  CAnnouncer* announcer = nullptr;
  std::vector<std::string> status, navigated, asked;
  int answer = IDNO;
  bool active = true;
  bool layoutPending = false;
  bool sizingOrMaximised = false;
  int stops = 0;
  int paneAnnouncements = 0;
  CHistoryPaneSizing sizing;

  CSettings* GetSettings() override { return settings; }
  CAnnouncer* GetAnnouncer() override { return announcer; }
  void SetStatusText(const CString& text) override { status.push_back(text.Str()); }
  bool IsHistoryActive() override { return active; }
  void StopReading() override { ++stops; }
  void Navigate(const CString& address) override { navigated.push_back(address.Str()); }
  void AnnounceActivePane() override { ++paneAnnouncements; }
  int Ask(const CString& text, UINT) override {
    asked.push_back(text.Str());
    return answer;
  }
  bool IsLayoutPending() override { return layoutPending; }
  bool IsSizingOrMaximised() override { return sizingOrMaximised; }
  CHistoryPaneSizing* GetHistorySizing() override { return &sizing; }
};

std::string ReadAll(const std::string& path) {
  FILE* f = zelora::win::OpenFile(path.c_str(), "rb");
  if (!f) return "<missing>";
  std::string s;
  char buf[4096];
  for (size_t n; (n = fread(buf, 1, sizeof buf, f)) > 0;) s.append(buf, n);
  fclose(f);
  return s;
}

void WriteAll(const std::string& path, const std::string& text) {
  const std::string folder = path.substr(0, path.find_last_of('/'));
  CreateDirectoryA(folder.substr(0, folder.find_last_of('/')).c_str(), nullptr);
  CreateDirectoryA(folder.c_str(), nullptr);
  FILE* f = zelora::win::OpenFile(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  fwrite(text.data(), 1, text.size(), f);
  fclose(f);
}

// The names in the folder of a file.
std::vector<std::string> Names(const std::string& file) {
  std::vector<std::string> names;
  if (DIR* d = opendir(file.substr(0, file.find_last_of('/')).c_str())) {
    while (dirent* e = readdir(d)) {
      if (e->d_name[0] != '.') names.push_back(e->d_name);
    }
    closedir(d);
  }
  return names;
}

std::string Entry(const std::string& title, time_t when, const std::string& address, const std::string& count) {
  return title + "\r\n" + CHistoryList::FileTime(when) + "\r\n" + address + "\r\n" + count + "\r\n";
}

class HistoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartQt();
    announcer_.AddSpeakOutput(&spoken_);
    path_ = CHistoryList::UserFile();
    ASSERT_EQ(path_.rfind(zelora::test::StationDir(), 0), 0u) << path_;  // the user's data stays in the station
    DeleteFileA(path_.c_str());
  }
  void TearDown() override { Close(); }

  // A frame with the history view in it, after its first update (which loads the file).
  CHistoryView* Open() {
    frame_ = new HostFrame;
    frame_->settings = &settings_;
    frame_->announcer = &announcer_;
    EXPECT_TRUE(frame_->Create(nullptr, "History host", WS_OVERLAPPEDWINDOW | WS_VISIBLE));
    view_ = new CHistoryView;
    view_->SetClock([this] { return now_; });
    EXPECT_TRUE(view_->Create(nullptr, "Zel3HistoryView", WS_CHILD | WS_VISIBLE, CRect(0, 0, 400, 300), frame_,
                              AFX_IDW_PANE_FIRST));
    view_->OnInitialUpdate();
    return view_;
  }
  void Close() {
    if (frame_) frame_->DestroyWindow();
    frame_ = nullptr;
    view_ = nullptr;
  }
  std::string Key(UINT key) {
    spoken_.calls.clear();
    frame_->status.clear();
    ::SendMessageA(view_->m_hWnd, WM_KEYDOWN, key, 1);
    return spoken_.Last();
  }
  std::string LastStatus() const { return frame_->status.empty() ? "<none>" : frame_->status.back(); }
  std::string Row(int i) const { return view_->GetListCtrl().GetItemText(i, 0).Str(); }
  std::string TimeOf(int i) const { return view_->GetListCtrl().GetItemText(i, 1).Str(); }
  int Rows() const { return view_->GetListCtrl().GetItemCount(); }
  int Selected() const { return view_->GetListCtrl().GetNextItem(-1, LVNI_SELECTED); }
  // The pages visited, oldest first.
  void Visit(std::initializer_list<const char*> addresses) {
    for (const char* a : addresses) {
      now_ += 60;
      view_->Add(std::string("Page ") + a, a);
    }
  }

  CSettings settings_;
  CAnnouncer announcer_;
  SpokenLines spoken_;
  std::string path_;
  time_t now_ = kNow;
  HostFrame* frame_ = nullptr;
  CHistoryView* view_ = nullptr;
};

TEST_F(HistoryTest, VisitsAreSavedAtOnceAsFourCleanLinesAndComeBackAtTheNextStart) {
  Open();
  view_->Add("Line\r\none", "http://a.example/\r\n");
  now_ += 90;
  view_->Add("Second", "http://b.example/");
  now_ += 90;
  view_->Add("Again", "http://a.example/");  // the same address: one row, on top, two visits
  // Saved at once: newest first, CR and LF gone from the title and the address.
  EXPECT_EQ(ReadAll(path_), Entry("Again", kNow + 180, "http://a.example/", "2") +
                                Entry("Second", kNow + 90, "http://b.example/", "1"));
  EXPECT_EQ(view_->GetVisitCount("http://a.example/"), 2);
  EXPECT_EQ(view_->GetVisitCount("http://c.example/"), 0);
  // Nothing but the file in its folder: the temporary file of the save was renamed into place.
  EXPECT_EQ(Names(path_), std::vector<std::string>{S(1109)});
  const std::string time0 = TimeOf(0);
  Close();

  Open();
  ASSERT_EQ(Rows(), 2);
  EXPECT_EQ(Row(0), "Again");
  EXPECT_EQ(view_->GetListCtrl().GetItemText(1, 2).Str(), "http://b.example/");
  EXPECT_EQ(TimeOf(0), time0);
  EXPECT_EQ(Selected(), 1);  // each loaded row is selected in turn
  EXPECT_EQ(view_->GetVisitCount("http://a.example/"), 2);
}

TEST_F(HistoryTest, LoadingDropsOldEntriesAndSkipsBadOnesWithoutLosingThem) {
  const int days = settings_.GetInt(IntSetting::kHistoryEntries);
  ASSERT_EQ(days, 25);
  const std::string bad = Entry("Counted nothing", kNow, "http://zero/", "x");  // skipped, and kept
  WriteAll(path_, Entry("Fresh", kNow - 3600, "http://fresh/", "3") +
                      Entry("Too old", kNow - days * 86400, "http://old/", "1") +          // exactly INT 1 days
                      Entry("Just in time", kNow - (days - 1) * 86400 - 3600, "http://in/", "1") + bad +
                      Entry("Read after it", kNow, "http://after/", "1"));
  Open();
  ASSERT_EQ(Rows(), 3);
  EXPECT_EQ(Row(0), "Fresh");
  EXPECT_EQ(Row(1), "Just in time");
  EXPECT_EQ(Row(2), "Read after it");
  EXPECT_EQ(view_->GetVisitCount("http://fresh/"), 3);
  view_->Add("New", "http://new/");
  EXPECT_EQ(ReadAll(path_), Entry("New", kNow, "http://new/", "1") + Entry("Fresh", kNow - 3600, "http://fresh/", "3") +
                                Entry("Just in time", kNow - (days - 1) * 86400 - 3600, "http://in/", "1") +
                                Entry("Read after it", kNow, "http://after/", "1") + bad);
  Close();

  // Malformed files (a short time line, a cut-off last entry, counts that are no number): what is read shows,
  // and the next save keeps the rest as it was.
  const std::string cut = "Two\r\n" + CHistoryList::FileTime(kNow) + "\r\nhttp://two/\r\n";
  const struct {
    std::string text;
    int rows;
    std::string kept;
  } files[] = {
      {"Title\r\n2025 12\r\nhttp://x/\r\n1\r\n", 0, "Title\r\n2025 12\r\nhttp://x/\r\n1\r\n"},
      {Entry("One", kNow, "http://one/", "1") + cut, 1, cut},
      {Entry("Not a number", kNow, "http://nan/", "many") + Entry("Zero", kNow, "http://0/", "0"), 0,
       Entry("Not a number", kNow, "http://nan/", "many") + Entry("Zero", kNow, "http://0/", "0")},
  };
  for (const auto& f : files) {
    SCOPED_TRACE(f.text);
    WriteAll(path_, f.text);
    Open();
    EXPECT_EQ(Rows(), f.rows);
    view_->Add("Visited", "http://visited/");
    const std::string saved = ReadAll(path_);
    EXPECT_EQ(saved.substr(saved.size() - f.kept.size()), f.kept);
    Close();
  }
  DeleteFileA(path_.c_str());
  Open();
  EXPECT_EQ(Rows(), 0);
  Close();

  // A history file that is there but cannot be opened (here a link that leads to itself) is never saved over.
  DeleteFileA(path_.c_str());
  ASSERT_EQ(symlink(path_.c_str(), path_.c_str()), 0);
  Open();
  EXPECT_EQ(Rows(), 0);
  view_->Add("Visited", "http://visited/");
  char target[4096] = {};
  EXPECT_EQ(readlink(path_.c_str(), target, sizeof target - 1), static_cast<ssize_t>(path_.size()));
  Close();
  unlink(path_.c_str());
}

ZELORA_CHILD(SaveCutShort) {
  CHistoryList list(args.at(0));
  list.Load(25, time(nullptr), CHistoryView::kMaxRows);
  for (int i = 0; i < 200; ++i) list.Insert(0, CHistoryEntry{"A long title " + std::to_string(i), "http://x/" + std::to_string(i), time(nullptr), 1});
  rlimit limit{300, 300};  // the write dies with SIGXFSZ part way through
  setrlimit(RLIMIT_FSIZE, &limit);
  list.Save();
  return 0;
}

TEST_F(HistoryTest, ASaveCutShortLeavesThePreviousFile) {
  const std::string old = Entry("Kept", time(nullptr) - 60, "http://kept/", "4");
  WriteAll(path_, old);
  const int code = zelora::test::WaitChild(zelora::test::SpawnChild("SaveCutShort", {path_}));
  EXPECT_NE(code, 0);  // the child did not live through its save
  EXPECT_EQ(ReadAll(path_), old);
  now_ = time(nullptr);
  Open();  // what the crash left beside the file is not read, and the next save goes through
  ASSERT_EQ(Rows(), 1);
  EXPECT_EQ(Row(0), "Kept");
  view_->Add("After", "http://after/");
  EXPECT_EQ(ReadAll(path_).substr(0, 7), "After\r\n");
  EXPECT_EQ(Names(path_), std::vector<std::string>{S(1109)});  // the crashed save's file is swept away
}

// A file over the kept size (one that was damaged, or not written by the browser) loads in one pass, cut to the
// kept size, and the user hears so with the page shown next; the next save writes no more than was kept.
TEST_F(HistoryTest, AFileOverTheKeptSizeIsCutToItAndTheUserHearsSo) {
  announcer_.AddShowOutput(&spoken_);
  auto entries = [](int count) {
    std::string text;
    for (int i = 0; i < count; ++i)
      text += Entry("Page " + std::to_string(i), kNow - 60, "http://p/" + std::to_string(i), "1");
    return text;
  };
  const int kept = CHistoryView::kMaxRows;
  const std::string foreign(20207 * 4, '\n');  // no entry to read at all: 20 207 entries' worth of empty lines
  const struct {
    const char* what;
    std::string text;
    int rows;
    bool cut;
    size_t savedLines;  // after one visit
  } files[] = {
      {"20 207 entries", entries(20207), kept, true, 4 * kept},
      {"as many entries as are kept", entries(kept), kept, false, 4 * kept},
      {"lines that are no entries", foreign, 0, true, 4 + 4 * kept},
  };
  for (const auto& f : files) {
    SCOPED_TRACE(f.what);
    WriteAll(path_, f.text);
    spoken_.calls.clear();
    Open();
    EXPECT_EQ(Rows(), f.rows);
    EXPECT_EQ(Selected(), f.rows - 1);  // the last row, as selecting each row in turn would leave it
    announcer_.SayHeld();
    const std::string cut = FormatResText(LoadResString(StringId::kHistoryCut), {path_, "100", "100"});
    EXPECT_EQ(spoken_.Last(), f.cut ? cut : "");
    view_->Add("Visited", "http://visited/");
    const std::string saved = ReadAll(path_);
    EXPECT_EQ(static_cast<size_t>(std::count(saved.begin(), saved.end(), '\n')), f.savedLines);
    Close();
  }
}

// A save that fails (here the file may not grow: the disk is full) loses the visits of the session: the user is
// told once, with the page shown next, until a save goes through again. Run in a child, as the limit is its own.
ZELORA_CHILD(SaveOnAFullDisk) {
  StartQt();
  CSettings settings;
  CAnnouncer announcer;
  SpokenLines spoken;
  announcer.AddShowOutput(&spoken);
  HostFrame* frame = new HostFrame;
  frame->settings = &settings;
  frame->announcer = &announcer;
  frame->Create(nullptr, "History host", WS_OVERLAPPEDWINDOW);
  CHistoryView* view = new CHistoryView;
  view->Create(nullptr, "Zel3HistoryView", WS_CHILD, CRect(0, 0, 400, 300), frame, AFX_IDW_PANE_FIRST);
  view->OnInitialUpdate();
  signal(SIGXFSZ, SIG_IGN);
  rlimit limit{0, RLIM_INFINITY};  // the soft limit, which the child may raise again
  setrlimit(RLIMIT_FSIZE, &limit);
  view->Add("One", "http://one/");
  view->Add("Two", "http://two/");
  announcer.SayHeld();
  const std::string told = FormatResText(LoadResString(StringId::kHistoryNotSaved), {args.at(0), strerror(EFBIG)});
  const bool once = spoken.calls == std::vector<std::string>{"say " + told};
  const bool shown = !frame->status.empty() && frame->status.back() == told;
  limit = {RLIM_INFINITY, RLIM_INFINITY};
  setrlimit(RLIMIT_FSIZE, &limit);
  view->Add("Three", "http://three/");  // the disk has room again: the visits are saved, and said nothing of
  view->Add("Four", "http://four/");
  spoken.calls.clear();
  announcer.SayHeld();
  const bool quietAgain = spoken.calls.empty() && ReadAll(args.at(0)).rfind("Four\r\n", 0) == 0;
  frame->DestroyWindow();
  return (once ? 0 : 1) | (shown ? 0 : 2) | (quietAgain ? 0 : 4);
}

TEST_F(HistoryTest, ASaveOnAFullDiskIsSaidOnce) {
  EXPECT_EQ(zelora::test::WaitChild(zelora::test::SpawnChild("SaveOnAFullDisk", {path_})), 0);
}

TEST_F(HistoryTest, TitlesErrorPagesAndTheRowLimit) {
  Open();
  const std::pair<const char*, std::string> titles[] = {
      {"file:///home/me/Notes.TxT", "Notes.TxT"},  // an empty title: the file name of a text file
      {"C:\\docs\\read.txt", "read.txt"},
      {"http://example.org/page", S(1115)},         // any other page: the replacement
  };
  for (const auto& [address, title] : titles) {
    view_->Add("", address);
    EXPECT_EQ(Row(0), title) << address;
  }
  view_->SelectLast();
  for (const char* t : {"Cannot find server", "HTTP 404 Not Found", "No page to load", "No page to display",
                        "Invalid syntax error", "Cannot connect to server"}) {
    view_->Add(t, "http://broken/");
  }
  view_->Add("Blank", "about:blank");
  EXPECT_EQ(Rows(), 3);  // nothing recorded, row 0 selected again
  EXPECT_EQ(Selected(), 0);
  EXPECT_EQ(view_->GetVisitCount("http://broken/"), 0);

  for (int i = 0; i < 105; ++i) view_->Add("Page", ("http://p/" + std::to_string(i)).c_str());
  EXPECT_EQ(Rows(), CHistoryView::kMaxRows);
  EXPECT_EQ(view_->List().Count(), CHistoryView::kMaxRows);
  EXPECT_EQ(view_->GetListCtrl().GetItemText(99, 2).Str(), "http://p/5");
}

// A page opened with a password in its address is kept and counted without it: the file holds none. A file
// that holds one from before is read without it, and saved so at the next visit. The pane shows and says the
// address without the user name either; opening the entry still goes to the account the file names.
TEST_F(HistoryTest, APasswordInAnAddressIsNeitherKeptNorShown) {
  WriteAll(path_, Entry("Old", kNow - 60, "https://bo:pw@old.example/", "4"));
  Open();
  EXPECT_EQ(view_->GetListCtrl().GetItemText(0, 2).Str(), "https://old.example/");
  view_->Add("Mail", "http://ann:s3cret@mail.example:8080/inbox?at=x@y#top");
  view_->Add("Mail", "http://ann:0ther@mail.example:8080/inbox?at=x@y#top");  // the same page again
  const std::string kept = "http://ann@mail.example:8080/inbox?at=x@y#top";
  const std::string shown = "http://mail.example:8080/inbox?at=x@y#top";
  EXPECT_EQ(ReadAll(path_), Entry("Mail", kNow, kept, "2") + Entry("Old", kNow - 60, "https://bo@old.example/", "4"));
  EXPECT_EQ(view_->GetListCtrl().GetItemText(0, 2).Str(), shown);
  EXPECT_EQ(Key(VK_RIGHT), "Mail. " + TimeOf(0) + ". " + shown);
  Key(VK_RETURN);
  EXPECT_EQ(frame_->navigated, std::vector<std::string>{kept});

  const std::pair<const char*, const char*> cases[] = {
      {"https://a:b:c@h/", "https://a@h/"},                      // all after the first colon is the password
      {"ftp://:pw@h", "ftp://@h"},
      {"https://p%40ss:w@rd@h/x", "https://p%40ss@h/x"},         // the last '@' before the path ends it
      {"http://h:8080/a:b@c", "http://h:8080/a:b@c"},            // no user part: the port stays
      {"http://h/?u=a:b@c", "http://h/?u=a:b@c"},
      {"javascript:go('http://a:b@c')", "javascript:go('http://a:b@c')"},
      {"file:///home/a:b@c.html", "file:///home/a:b@c.html"},
  };
  for (const auto& [address, shown] : cases)
    EXPECT_EQ(CHistoryList::WithoutPassword(address).Str(), shown) << address;
}

TEST_F(HistoryTest, RemovingAndClearingTakeTheRowsAndTheFileAlong) {
  Open();
  Visit({"http://1/", "http://2/", "http://3/"});
  EXPECT_TRUE(view_->RemoveEntry("http://2/"));
  EXPECT_FALSE(view_->RemoveEntry("http://2/"));
  ASSERT_EQ(Rows(), 2);
  EXPECT_EQ(view_->GetListCtrl().GetItemText(1, 2).Str(), "http://1/");
  EXPECT_EQ(ReadAll(path_).find("http://2/"), std::string::npos);

  view_->SelectFirst();
  EXPECT_EQ(view_->GetSelectedText().Str(), "Page http://3/");
  EXPECT_TRUE(view_->DeleteSelected());
  EXPECT_EQ(spoken_.Last(), S(1113));
  EXPECT_EQ(LastStatus(), S(1113));
  EXPECT_EQ(view_->GetSelectedUrl().Str(), "http://1/");
  EXPECT_EQ(ReadAll(path_), Entry("Page http://1/", kNow + 60, "http://1/", "1"));

  frame_->answer = IDNO;
  view_->ClearHistory(true);
  EXPECT_EQ(frame_->asked, std::vector<std::string>{S(1116)});
  EXPECT_EQ(Rows(), 1);
  frame_->answer = IDYES;
  view_->ClearHistory(true);
  EXPECT_EQ(Rows(), 0);
  EXPECT_EQ(ReadAll(path_), "");
  IReaderHistory* port = view_;
  EXPECT_FALSE(port->DeleteSelected());
  EXPECT_EQ(port->GetSelectedText().Str(), "");
  EXPECT_FALSE(view_->SelectFirst());
  EXPECT_FALSE(view_->SelectLast());
}

TEST_F(HistoryTest, KeysSpeakTheRowTheyReachAndShowItsVisitTime) {
  Open();
  EXPECT_EQ(Key(VK_DOWN), S(1110));  // an empty list
  Visit({"http://1/", "http://2/", "http://3/"});  // rows: 3, 2, 1
  view_->SelectFirst();
  struct Step {
    UINT key;
    std::string said;
    int row;  // selected afterwards; its visit time is the status text
  };
  const Step steps[] = {
      {VK_UP, S(1112), 0},
      {VK_DOWN, "Page http://2/", 1},
      {VK_END, "Page http://1/", 2},
      {VK_NEXT, S(1111), 2},
      {VK_HOME, "Page http://3/", 0},
      {VK_NEXT, "Page http://1/", 2},  // a page down stops at the last row
      {VK_PRIOR, "Page http://3/", 0},
      {VK_LEFT, "Page http://3/", 0},
  };
  for (const Step& s : steps) {
    EXPECT_EQ(Key(s.key), s.said) << s.key;
    EXPECT_EQ(Selected(), s.row) << s.key;
    EXPECT_EQ(LastStatus(), TimeOf(s.row)) << s.key;
    EXPECT_EQ(spoken_.calls.front(), "stop");  // every key speaks with flush
  }
  EXPECT_EQ(Key(VK_RIGHT), "Page http://3/. " + TimeOf(0) + ". http://3/");
  EXPECT_EQ(Key(VK_RETURN), "");  // Enter on row 0 reloads that page
  EXPECT_EQ(frame_->navigated, std::vector<std::string>{"http://3/"});
  EXPECT_EQ(LastStatus(), S(889));

  Key(VK_SHIFT);
  EXPECT_TRUE(view_->IsShiftHeld());
  ::SendMessageA(view_->m_hWnd, WM_KEYUP, VK_SHIFT, 1);
  EXPECT_FALSE(view_->IsShiftHeld());
  Key(VK_CONTROL);
  view_->ResetModifierKeys();
  EXPECT_FALSE(view_->IsCtrlHeld());
  spoken_.calls.clear();
  ::SendMessageA(view_->m_hWnd, WM_KEYUP, 'P', 1);  // after the list's type-ahead: the selected row
  EXPECT_EQ(spoken_.Last(), "Page http://3/");

  frame_->answer = IDNO;
  Key(VK_DELETE);
  EXPECT_EQ(Rows(), 3);
  EXPECT_EQ(LastStatus(), "");
  frame_->answer = IDYES;
  const int stops = frame_->stops;
  Key(VK_DELETE);
  EXPECT_EQ(Rows(), 2);
  EXPECT_EQ(LastStatus(), S(1113));
  EXPECT_EQ(spoken_.Last(), "");  // shown, not spoken
  EXPECT_EQ(frame_->stops, stops + 2);  // reading stops before and again after the question
  EXPECT_EQ(frame_->asked.back(), S(1114));

  frame_->active = false;  // while another view is active only Enter and the modifiers act
  EXPECT_EQ(Key(VK_DOWN), "");
  EXPECT_EQ(Selected(), 0);
  EXPECT_EQ(LastStatus(), "");
  Key(VK_RETURN);
  EXPECT_EQ(frame_->navigated.back(), "http://2/");
}

TEST_F(HistoryTest, MouseFocusAndWhereAmI) {
  Open();
  Visit({"http://1/", "http://2/", "http://3/"});
  CRect row1;
  ASSERT_TRUE(view_->GetListCtrl().GetItemRect(1, &row1, LVIR_BOUNDS));
  CRect row0;
  ASSERT_TRUE(view_->GetListCtrl().GetItemRect(0, &row0, LVIR_BOUNDS));
  const LPARAM at1 = MAKELPARAM(row1.left + 5, row1.top + row1.Height() / 2);
  const LPARAM at0 = MAKELPARAM(row0.left + 5, row0.top + row0.Height() / 2);

  ::SendMessageA(view_->m_hWnd, WM_LBUTTONDBLCLK, 0, at0);  // row 0, the page visited last: nothing
  EXPECT_TRUE(frame_->navigated.empty());
  ::SendMessageA(view_->m_hWnd, WM_LBUTTONDOWN, 0x0001, at1);
  EXPECT_EQ(Selected(), 1);
  EXPECT_EQ(spoken_.Last(), "Page http://2/");
  EXPECT_EQ(LastStatus(), TimeOf(1));
  ::SendMessageA(view_->m_hWnd, WM_LBUTTONDBLCLK, 0, at1);
  EXPECT_EQ(frame_->navigated, std::vector<std::string>{"http://2/"});

  spoken_.calls.clear();
  view_->SendMessage(WM_COMMAND, 884, 0);
  EXPECT_EQ(spoken_.Last(), "http://2/");

  spoken_.calls.clear();
  const int announcements = frame_->paneAnnouncements;
  ::SendMessageA(view_->m_hWnd, WM_SETFOCUS, 0, 0);
  EXPECT_EQ(frame_->paneAnnouncements, announcements + 1);
  EXPECT_EQ(spoken_.calls, std::vector<std::string>{"say Page http://2/"});  // no flush
}

TEST_F(HistoryTest, RecordsThePaneWidthOnlyOutsideLayoutAndUserSizing) {
  Open();
  settings_.SetBool(BoolSetting::kHistoryPaneShown, 1);
  settings_.SetInt(IntSetting::kHistoryWidth, 97);
  struct Case {
    bool pending, sizingOrMaximised;
    int state;
    bool usePrevious, recorded;
    int cx;
    int int82, int83, stateAfter;
  };
  const Case cases[] = {
      {false, false, 1, false, false, 150, 150, 97, 2},  // recorded: the old width moves to INT 83
      {false, false, 2, false, false, 180, 97, 0, 2},    // recorded already in this pass
      {true, false, 1, false, false, 180, 97, 0, 0},     // the frame is laying out its panes
      {false, true, 1, false, false, 180, 97, 0, 2},     // the user sizes the window
      {false, false, 1, true, true, 180, 97, 0, 0},      // the previous size is to be used
      {false, false, 1, false, false, 0, 97, 0, 0},      // no width
  };
  for (const Case& c : cases) {
    settings_.SetInt(IntSetting::kHistoryWidth, 97);
    settings_.SetInt(IntSetting::kPreviousHistoryWidth, 0);
    frame_->layoutPending = c.pending;
    frame_->sizingOrMaximised = c.sizingOrMaximised;
    frame_->sizing = CHistoryPaneSizing{c.state, c.usePrevious, c.recorded};
    ::SendMessageA(view_->m_hWnd, WM_SIZE, 0, MAKELPARAM(c.cx, 300));
    EXPECT_EQ(settings_.GetInt(IntSetting::kHistoryWidth), c.int82) << c.cx << " " << c.state;
    EXPECT_EQ(settings_.GetInt(IntSetting::kPreviousHistoryWidth), c.int83) << c.cx << " " << c.state;
    EXPECT_EQ(frame_->sizing.recordingState, c.stateAfter) << c.cx << " " << c.state;
    if (!c.pending) {
      EXPECT_FALSE(frame_->sizing.usePreviousSize) << c.cx << " " << c.state;
    }
  }
}

TEST_F(HistoryTest, TheSelectedRowIsDrawnHighlightedAcrossTheRow) {
  Open();
  Visit({"http://1/", "http://2/"});
  view_->SelectLast();
  auto* tree = static_cast<QTreeWidget*>(view_->GetWidget());
  const QImage shot = tree->grab().toImage();
  CRect row0, row1;
  ASSERT_TRUE(view_->GetListCtrl().GetItemRect(0, &row0, LVIR_BOUNDS));
  ASSERT_TRUE(view_->GetListCtrl().GetItemRect(1, &row1, LVIR_BOUNDS));
  const COLORREF h = GetSysColor(COLOR_HIGHLIGHT);
  const QColor highlight(GetRValue(h), GetGValue(h), GetBValue(h));
  for (int x : {1, 200, 380}) {  // the shown selection always, across the client width
    const QPoint in1 = tree->viewport()->mapTo(tree, QPoint(x, row1.top + 1));
    const QPoint in0 = tree->viewport()->mapTo(tree, QPoint(x, row0.top + 1));
    EXPECT_EQ(QColor(shot.pixel(in1)), highlight) << x;
    EXPECT_NE(QColor(shot.pixel(in0)), highlight) << x;
  }
}

TEST(HistoryViewEx, TextsTooWideEndInDotsAndFit) {
  StartQt();
  QImage canvas(200, 20, QImage::Format_RGB32);
  QPainter painter(&canvas);
  CDC dc(&painter);
  const CString text = "A rather long page title";
  EXPECT_EQ(CHistoryViewEx::MakeShortString(&dc, text, 1000, 4).Str(), text.Str());
  const int width = dc.GetTextExtent(text).cx / 2;
  const CString cut = CHistoryViewEx::MakeShortString(&dc, text, width, 4);
  EXPECT_EQ(cut.Str().substr(cut.GetLength() - 3), "...");
  EXPECT_LE(dc.GetTextExtent(cut).cx + 4, width);
  EXPECT_EQ(text.Str().rfind(cut.Str().substr(0, cut.GetLength() - 3), 0), 0u);
}

}  // namespace
