// CNodeINPUT: the element node class of INPUT. One class serves every kind of input: the element's type is
// read once and mapped to one of ten type numbers, and every decision (the message that speaks the control,
// whether its value is spoken, its element class, whether its value can be read or written) comes from tables
// indexed by that number.
//
// The class also keeps the caption finder of the form controls (NodeINPUTCaptions.cpp): static operations that
// compute the caption of a BUTTON, INPUT, LABEL, SELECT, OPTION or TEXTAREA position from the live page (its
// LABELs, the enclosing FIELDSET's legend, the accessible name, its title, or a guess from the text around
// it), and the small pieces every form control speaks alike (the access-key text, the where-am-I suffixes and
// the control's number in its form).
#pragma once

#include <string>
#include <string_view>

#include "dax/model/NodeObject.h"
#include "html/elements.h"

class CNodeINPUT : public CNodeObject {
 public:
  // The type numbers.
  enum Type : long {
    kButton = 0, kCheckbox, kFile, kHidden, kImage, kPassword, kRadio, kReset, kSubmit, kText, kTypeCount
  };

  explicit CNodeINPUT(CNodeSelector* selector);
  ~CNodeINPUT() override;

  CNodeAttributes GetAttributes() override;
  void Highlight(long offset) override;
  long IsActivateable(DAXKEY_COMBO keys) override;
  bool IsRenderable() override;
  CDaxString RenderPhrase(DAXCTX context, long phrase) override;
  CDaxString Render() override { return RenderPhrase(DAXCTX_DEFAULT, 0); }
  bool IsReadOnly() override { return readOnly_; }
  CDaxString GetText() override;
  void PutText(CDaxString text) override;
  CDaxString GetLabel() override { return ControlCaption(*selector_, /*first=*/true); }
  CDaxString WhereAmIPart(long terse, long first) override;

  long GetType() const { return type_; }

  // The text with its ASCII capitals made small (the page's type and method names are compared so).
  static std::u16string LowerCase(std::u16string_view text);
  // The type number of a lower-cased type string; -1 when the string is none of the ten.
  static long TypeNumber(std::u16string_view type);
  // The type number of an element's type as the node reads it: an unknown type counts as a text field.
  static long TypeOf(IHTMLInputElement* input);
  // The major version of the installed browser control from the registry, 0 when it cannot be read.
  static long BrowserMajorVersion();

  // ---- Captions ----
  static CDaxString ControlCaption(const CNodeSelector& position, bool first);
  static CDaxString FindControlLabel(const CNodeSelector& position, long tag, bool first);
  static CDaxString FindOwnLabel(const CNodeSelector& position);
  static CDaxString FindLabelText(const CNodeSelector& position);
  static CDaxString FindLabelElement(const CNodeSelector& position);
  static CDaxString GetAccessibleName(const CNodeSelector& position);
  static CDaxString TextBefore(const CNodeSelector& end);
  static CDaxString TextAfter(const CNodeSelector& start);
  static CDaxString GuessTextFieldLabel(const CNodeSelector& control);
  static CDaxString GuessCheckLabel(const CNodeSelector& control);

  // ---- What every form control speaks alike ----
  // The string trimmed of the blank set at both ends (a copy when nothing is removed).
  static CDaxString Trimmed(const CDaxString& text);
  // The access-key text (message 155 with the key) when the node has a key and access keys are announced.
  static CDaxString AccessKeyText(const CNodeObject& node, const CDaxString& key);
  // The where-am-I message of a control: the verbose or terse form with the control's number in its form, or
  // the terse form alone without a form.
  static CDaxString FormWhereAmI(const CNodeObject& node, const CNodeSelector& control, IHTMLFormElement* form,
                                 long terse, long terseMessage, long verboseMessage);
  // Appends the where-am-I lines of a control: its caption (message 78), its handlers (149), its key (154, 155).
  static void AppendCaptionLine(CDaxString& text, const CNodeObject& node, const CDaxString& caption);
  static void AppendKeyLines(CDaxString& text, CNodeObject& node, const CDaxString& key);
  // The attribute "accesskey" of a position, empty when absent.
  static CDaxString AccessKeyOf(const CNodeSelector& position);
  // Whether the document's settings have the boolean setting on.
  static bool SettingOn(const CNodeObject& node, long setting);
  static long SettingInt(const CNodeObject& node, long setting);

 private:
  CDaxString lastRender_;
  IHTMLInputElement* input_ = nullptr;
  long type_ = kButton;
  IHTMLTxtRange* textRange_ = nullptr;
  bool readOnly_ = false;
  CDaxString accessKey_;
};

// A string has text (the blank-set rule).
bool TextIsNotBlank(const CDaxString& text);
