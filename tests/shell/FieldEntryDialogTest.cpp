// The form field entry dialog over a fake field node: which edit it shows for each kind of field, the
// "maxlength" limit with its error sound, what OK and Cancel write into the field, and its pop-up help. The
// program's code page is the browser's, UTF-8: a field's text and what is typed keep every character.
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "testsupport/FakePackets.h"
#include "browser/shell/dialogs/FieldEntryDlg.h"
#include "mfc/App.h"
#include "mfc/Controls.h"
#include "speech_services/settings/ResourceStrings.h"
#include "speech_services/settings/Settings.h"
#include "testsupport/Support.h"
#include "win/module.h"
#include "win/text.h"

#include "testsupport/DialogDriver.h"

ZELORA_PROGRAM_CODE_PAGE_UTF8;

namespace {

using zelora::com::ComPtr;
using zelora::com::Implements;
using zelora::test::NoDispatch;
using dialogs::Driven;
using dialogs::Pump;
using dialogs::Text;
using dialogs::Type;

class FieldAttributes : public zelora::test::Attributes {
 public:
  ELTCLASS cls = ELTCLASS_INPUT_Text;
  HRESULT STDMETHODCALLTYPE get_ELTCLASS(ELTCLASS* v) override {
    *v = cls;
    return S_OK;
  }
};

class FieldSelector : public Implements<NoDispatch<IDaxNodeSelector>> {
 public:
  LONG maxLength = -1;  // -1: no "maxlength" attribute
  HRESULT STDMETHODCALLTYPE GetAttributeLong(BSTR name, LONG* value) override {
    if (CString(static_cast<const char16_t*>(name)) != "maxlength" || maxLength < 0) return E_FAIL;
    *value = maxLength;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetAttributeString(BSTR, BSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIHTMLDOMNode(IDispatch**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetDaxDocument(IDispatch**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIHTMLElement(IDispatch**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_Language(LONG*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_TagEnum(TAG_ENUM*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_TagName(BSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE IsRenderable(LONG*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE IsVisible(LONG*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE IsEqual(IDispatch*, LONG*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE IsAncestorTag(TAG_ENUM, LONG*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_Adaptee(IUnknown**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_Adaptee(IUnknown*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_StyleAttribute(BSTR, BSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_StyleAttribute(BSTR, BSTR) override { return E_NOTIMPL; }
};

// A form field: its class, text, label and "maxlength"; counts the writes of its text.
class FieldNode : public Implements<NoDispatch<IDaxNode>> {
 public:
  FieldNode(ELTCLASS cls, const char* text, const char* label, LONG maxLength) : text_(text), label_(label) {
    ComPtr<FieldAttributes> attributes = zelora::com::Make<FieldAttributes>();
    attributes->cls = cls;
    attributes_ = static_cast<IDispatch*>(attributes.Get());
    ComPtr<FieldSelector> selector = zelora::com::Make<FieldSelector>();
    selector->maxLength = maxLength;
    selector_ = static_cast<IDispatch*>(selector.Get());
  }
  CString text_, label_;
  int writes = 0;
  HRESULT STDMETHODCALLTYPE get_Text(BSTR* v) override {
    *v = text_.AllocSysString();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Text(BSTR v) override {
    text_ = CString(static_cast<const char16_t*>(v));
    ++writes;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Label(BSTR* v) override {
    *v = label_.AllocSysString();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetAttributes(IDispatch** v) override { return attributes_.CopyTo(v); }
  HRESULT STDMETHODCALLTYPE get_NodeSelector(IDispatch** v) override { return selector_.CopyTo(v); }
  HRESULT STDMETHODCALLTYPE Activate(DAXKEY_COMBO) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetRenderableCount(DAXCTX, LONG*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Highlight(LONG) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE IsActivateable(DAXKEY_COMBO, LONG*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE RenderPhrase(DAXCTX, LONG, BSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE WhereAmI(LONG, BSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE IsEqual(IDispatch*, LONG*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE IsValid(LONG*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE IsRenderable(LONG*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_Adaptee(IUnknown**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_Adaptee(IUnknown*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Render(BSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE CreateNodeOrdinal(IDispatch**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE CreateEventObj(IDispatch**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE FireEvent(LONG, IDispatch*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_NodeOffset(LONG*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_NodeOffset(LONG) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE IsAllowShowChildren(LONG*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EnableShowChildren(LONG) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE IsDisabled(LONG*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE IsReadOnly(LONG*) override { return E_NOTIMPL; }

 private:
  ComPtr<IDispatch> attributes_;
  ComPtr<IDispatch> selector_;
};

// The size of the audio file after a short wait for an asynchronous sound to reach it.
long AudioBytes(const std::string& path, long atLeast, int waitMs) {
  struct stat st {};
  for (int i = 0; i < waitMs / 50; ++i) {
    if (stat(path.c_str(), &st) == 0 && st.st_size > atLeast) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    Pump();
  }
  return stat(path.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : 0;
}

class FieldEntryDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    dialogs::StartQt();
    dialogs::LoadBrowserTexts();
  }
  CSettings settings_;
};

TEST_F(FieldEntryDialog, EachKindOfFieldGetsItsEditAndOkWritesTheTypedTextBack) {
  const struct {
    ELTCLASS cls;
    const char* typed;
    bool multi, masked;
  } cases[] = {{ELTCLASS_INPUT_Text, "abc", false, false},
               {ELTCLASS_INPUT_Password, "secret", false, true},
               {ELTCLASS_TEXTAREA, "line", true, false}};
  for (const auto& c : cases) {
    ComPtr<FieldNode> node = zelora::com::Make<FieldNode>(c.cls, "old", "Your name", -1);
    bool singleVisible = false, multiVisible = false;
    LONG style = 0;
    std::string label, shownText, hiddenText;
    Driven<CFieldEntryDlg> dlg([&](CFieldEntryDlg&, HWND d) {
      HWND single = GetDlgItem(d, 295), multi = GetDlgItem(d, 297);
      hiddenText = Text(c.multi ? single : multi);
      singleVisible = IsWindowVisible(single);
      multiVisible = IsWindowVisible(multi);
      style = GetWindowLongA(single, GWL_STYLE);
      label = Text(GetDlgItem(d, 1042));
      HWND edit = c.multi ? multi : single;
      shownText = Text(edit);
      SetWindowTextA(edit, "");
      Type(edit, c.typed);
    }, IDOK, node.Get(), &settings_);
    EXPECT_EQ(dlg.DoModal(), IDOK) << c.cls;
    EXPECT_EQ(singleVisible, !c.multi) << c.cls;
    EXPECT_EQ(multiVisible, c.multi) << c.cls;
    EXPECT_EQ((style & ES_PASSWORD) != 0, c.masked) << c.cls;
    EXPECT_EQ(label, "Your name");
    EXPECT_EQ(shownText, "old") << c.cls;
    EXPECT_EQ(hiddenText, c.masked ? "" : "old") << c.cls;  // a password stands in no unmasked edit
    EXPECT_EQ(node->text_, c.typed) << c.cls;
    EXPECT_EQ(node->writes, 1);
  }
}

TEST_F(FieldEntryDialog, CharactersPastTheWesternCodePageAreShownAndWrittenBack) {
  ASSERT_EQ(GetACP(), static_cast<UINT>(CP_UTF8));
  const char* typed = "\u65e5\u672c \U0001F600 \u00e9";
  for (ELTCLASS cls : {ELTCLASS_INPUT_Text, ELTCLASS_TEXTAREA}) {
    ComPtr<FieldNode> node = zelora::com::Make<FieldNode>(cls, "\u0420\u0443\u0441", "\u0418\u043c\u044f", -1);
    std::string label, shownText;
    Driven<CFieldEntryDlg> dlg([&](CFieldEntryDlg&, HWND d) {
      HWND edit = GetDlgItem(d, cls == ELTCLASS_TEXTAREA ? 297 : 295);
      label = Text(GetDlgItem(d, 1042));
      shownText = Text(edit);
      SetWindowTextA(edit, "");
      QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString::fromUtf8(typed));
      QCoreApplication::sendEvent(zelora::mfc::ControlWidget(edit), &press);
      Pump();
    }, IDOK, node.Get(), &settings_);
    EXPECT_EQ(dlg.DoModal(), IDOK) << cls;
    EXPECT_EQ(label, "\u0418\u043c\u044f");
    EXPECT_EQ(shownText, "\u0420\u0443\u0441") << cls;
    EXPECT_EQ(node->text_, typed) << cls;
  }
}

TEST_F(FieldEntryDialog, CancelLeavesTheFieldUnchanged) {
  for (ELTCLASS cls : {ELTCLASS_INPUT_Text, ELTCLASS_TEXTAREA}) {
    ComPtr<FieldNode> node = zelora::com::Make<FieldNode>(cls, "kept", "", -1);
    Driven<CFieldEntryDlg> dlg([&](CFieldEntryDlg&, HWND d) {
      Type(GetDlgItem(d, 295), "xyz");
      Type(GetDlgItem(d, 297), "xyz");
    }, IDCANCEL, node.Get(), &settings_);
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(node->text_, "kept");
    EXPECT_EQ(node->writes, 0);
  }
}

TEST_F(FieldEntryDialog, MaxLengthTakesFiveCharactersAndTheSixthOnlySoundsTheError) {
  const std::string audio = zelora::test::TempDir("fieldentry") + "/heard.wav";
  setenv("ZELORA_AUDIO_FILE", audio.c_str(), 1);
  setenv("ZELORA_AUDIO_FAST", "1", 1);
  for (ELTCLASS cls : {ELTCLASS_INPUT_Text, ELTCLASS_TEXTAREA}) {
    unlink(audio.c_str());
    ComPtr<FieldNode> node = zelora::com::Make<FieldNode>(cls, "", "", 5);
    long afterFive = -1, afterSix = -1;
    Driven<CFieldEntryDlg> dlg([&](CFieldEntryDlg&, HWND d) {
      HWND edit = GetDlgItem(d, cls == ELTCLASS_TEXTAREA ? 297 : 295);
      Type(edit, "abcde");
      afterFive = AudioBytes(audio, 0, 500);
      Type(edit, "f");
      afterSix = AudioBytes(audio, 44, 10000);
    }, IDOK, node.Get(), &settings_);
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(node->text_, "abcde") << cls;
    EXPECT_EQ(afterFive, 0) << cls;  // nothing heard while the text fits
    EXPECT_GT(afterSix, 44) << cls;  // the error sound
  }
  unsetenv("ZELORA_AUDIO_FILE");
}

}  // namespace
