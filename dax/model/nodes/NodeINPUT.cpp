#include "dax/model/nodes/NodeINPUT.h"

#include <array>

#include "dax/com/CollectorServices.h"
#include "dax/document/TextHighlighter.h"
#include "dax/document/ZelDom.h"
#include "dax/model/DaxSettings.h"
#include "dax/model/DomException.h"
#include "dax/model/nodes/NodeANCHOR.h"
#include "dax/model/nodes/NodeFORM.h"
#include "win/registry.h"

using zelora::com::ComBstr;
using zelora::com::ComPtr;

namespace {

struct TypeRow {
  const char16_t* name;
  uint8_t eltClass;
  long checked;
  long unchecked;
  long empty;
  long whereTerse;
  long whereVerbose;
};

// Indexed by the type number.
constexpr std::array<TypeRow, CNodeINPUT::kTypeCount> kTypes = {{
    {u"button", ELTCLASS_INPUT_Button, 21, 21, 33, 90, 99},
    {u"checkbox", ELTCLASS_INPUT_Checkbox, 22, 31, 0, 91, 100},
    {u"file", ELTCLASS_INPUT_File, 23, 23, 34, 92, 101},
    {u"hidden", ELTCLASS_DEFAULT, 24, 24, 0, 0, 0},
    {u"image", ELTCLASS_INPUT_Image, 25, 25, 35, 93, 102},
    {u"password", ELTCLASS_INPUT_Password, 26, 26, 36, 94, 103},
    {u"radio", ELTCLASS_INPUT_Radio, 27, 32, 0, 95, 104},
    {u"reset", ELTCLASS_INPUT_Reset, 28, 28, 37, 96, 105},
    {u"submit", ELTCLASS_INPUT_Submit, 29, 29, 38, 97, 106},
    {u"text", ELTCLASS_INPUT_Text, 30, 30, 39, 98, 107},
}};

long ReadBrowserVersion() {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Microsoft\\Internet Explorer", 0, KEY_QUERY_VALUE, &key) !=
      ERROR_SUCCESS)
    return 0;
  WCHAR buffer[41] = {};
  DWORD size = 80;
  DWORD type = 0;
  long version = 0;
  if (RegQueryValueExW(key, u"Version", nullptr, &type, reinterpret_cast<LPBYTE>(buffer), &size) == ERROR_SUCCESS &&
      type == REG_SZ) {
    for (size_t i = 0; i < 40 && buffer[i] && buffer[i] != u'.'; ++i) {
      // Only the digits before the first point make the number; a value that is not a version gives 0.
      if (buffer[i] < u'0' || buffer[i] > u'9' || version > 100000) {
        version = 0;
        break;
      }
      version = version * 10 + (buffer[i] - u'0');
    }
  }
  RegCloseKey(key);
  return version;
}

bool VariantTrue(VARIANT_BOOL v) { return v == VARIANT_TRUE; }

}  // namespace

bool TextIsNotBlank(const CDaxString& text) { return text.HasText(); }

std::u16string CNodeINPUT::LowerCase(std::u16string_view text) {
  std::u16string out(text);
  for (char16_t& c : out)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  return out;
}

long CNodeINPUT::TypeNumber(std::u16string_view type) {
  for (size_t i = 0; i < kTypes.size(); ++i)
    if (type == kTypes[i].name) return static_cast<long>(i);
  return -1;
}

long CNodeINPUT::TypeOf(IHTMLInputElement* input) {
  ComBstr type;
  if (!input || FAILED(input->get_type(type.Out()))) DAX_THROW_HERE();
  const long number = TypeNumber(LowerCase(type.View()));
  return number < 0 ? kText : number;
}

long CNodeINPUT::BrowserMajorVersion() {
  static const long version = ReadBrowserVersion();
  return version;
}

// ---- Shared pieces of the form controls ----------------------------------------------------------------------

CDaxString CNodeINPUT::Trimmed(const CDaxString& text) {
  CDaxString copy(text);
  if (copy.GetLength() > 0) {
    copy.TrimLeft(CDaxString::kBlankSet);
    copy.TrimRight(CDaxString::kBlankSet);
  }
  return copy;
}

bool CNodeINPUT::SettingOn(const CNodeObject& node, long setting) {
  CZelDom* dom = node.GetDom();
  return dom && dom->GetSettings() && dom->GetSettings()->GetBool(setting);
}

long CNodeINPUT::SettingInt(const CNodeObject& node, long setting) {
  CZelDom* dom = node.GetDom();
  return dom && dom->GetSettings() ? dom->GetSettings()->GetInt(setting) : 0;
}

CDaxString CNodeINPUT::AccessKeyOf(const CNodeSelector& position) {
  CDaxString key;
  if (!position.GetAttributeString(CDaxString(u"accesskey"), key)) return CDaxString();
  return key;
}

CDaxString CNodeINPUT::AccessKeyText(const CNodeObject& node, const CDaxString& key) {
  CDaxString text;
  if (key.HasText() && SettingOn(node, ACCESSKEY_ANNOUNCEMENT))
    text.Format(node.Message(DaxMessage::ACCESSKEY_RENDER).CStr(), key);
  return text;
}

CDaxString CNodeINPUT::FormWhereAmI(const CNodeObject& node, const CNodeSelector& control, IHTMLFormElement* form,
                                    long terse, long terseMessage, long verboseMessage) {
  CDaxString text;
  if (!form) return node.Message(terseMessage);
  ComPtr<IHTMLDOMNode> formNode;
  if (FAILED(form->QueryInterface(formNode.Out())) || !formNode) DAX_THROW_HERE();
  CNodeSelector formPosition(control);
  formPosition.SetAtEnd(/*atEnd=*/false);
  formPosition.SetOffset(-1);
  formPosition.SetNode(formNode);
  formPosition.BuildAncestorStack();
  long position = 0;
  long count = 0;
  CNodeFORM::ControlPosition(formPosition, control, position, count);
  CDaxString number;
  number.Format(u"%d", position);
  text.FormatMessage(node.Message(terse ? terseMessage : verboseMessage).CStr(), number);
  return text;
}

void CNodeINPUT::AppendCaptionLine(CDaxString& text, const CNodeObject& node, const CDaxString& caption) {
  if (caption.GetLength() == 0) return;
  CDaxString line;
  line.Format(node.Message(DaxMessage::WAILABEL).CStr(), Trimmed(caption));
  text += CDaxString(u"\n");
  text += line;
}

void CNodeINPUT::AppendKeyLines(CDaxString& text, CNodeObject& node, const CDaxString& key) {
  if (node.HasEventHandlers()) {
    text += CDaxString(u"\n");
    text += node.Message(DaxMessage::WAIEVENT);
  }
  if (key.HasText() && SettingOn(node, ACCESSKEY_ANNOUNCEMENT)) {
    text += CDaxString(u"\n");
    text += node.Message(DaxMessage::WAIACCESSKEY);
    text += AccessKeyText(node, key);
  }
}

// ---- The node -------------------------------------------------------------------------------------------------

CNodeINPUT::CNodeINPUT(CNodeSelector* selector) : CNodeObject(selector) {
  if (!node_ || FAILED(node_->QueryInterface(&input_)) || !input_) DAX_THROW_HERE();
  type_ = TypeOf(input_);
  if (type_ == kText && (FAILED(input_->createTextRange(&textRange_)) || !textRange_)) DAX_THROW_HERE();
  VARIANT_BOOL readOnly = VARIANT_FALSE;
  if (SUCCEEDED(input_->get_readOnly(&readOnly)) && VariantTrue(readOnly)) readOnly_ = true;
  accessKey_ = AccessKeyOf(*selector_);
}

CNodeINPUT::~CNodeINPUT() {
  if (textRange_) textRange_->Release();
  if (input_) input_->Release();
}

CNodeAttributes CNodeINPUT::GetAttributes() {
  CNodeAttributes record = CNodeObject::GetAttributes();
  record.eltClass = kTypes[static_cast<size_t>(type_)].eltClass;
  record.Set(CNodeAttributes::kLink, IsActivateable(DAXKEY_NONE) == 1);
  return record;
}

long CNodeINPUT::IsActivateable(DAXKEY_COMBO) { return IsDisabled() || type_ == kHidden ? 0 : 1; }

bool CNodeINPUT::IsRenderable() { return type_ != kHidden && selector_->IsVisible(); }

CDaxString CNodeINPUT::RenderPhrase(DAXCTX context, long phrase) {
  if (phrase != 0) DAX_THROW_HERE();
  const TypeRow& row = kTypes[static_cast<size_t>(type_)];
  const bool announceNull = SettingOn(*this, ALT_NULL_ANNOUNCEMENT);
  const bool announceEmpty = SettingOn(*this, ALT_EMPTY_ANNOUNCEMENT);

  CDaxString alt;
  bool hasAlt = false;
  ComBstr altText;
  if (SUCCEEDED(input_->get_alt(altText.Out())) && altText.Get()) {
    alt = CDaxString(altText.View());
    hasAlt = true;
  }
  if (!alt.HasText()) {
    CDaxString fallback;
    CDaxString attribute;
    ComBstr src;
    if (selector_->GetAttributeString(CDaxString(u"title"), attribute))
      fallback = attribute;
    else if (selector_->GetAttributeString(CDaxString(u"href"), attribute))
      fallback = CNodeANCHOR::NameFromHref(attribute);
    else if (SUCCEEDED(input_->get_src(src.Out())) && src.Get())
      fallback = CNodeANCHOR::NameFromHref(CDaxString(src.View()));
    if (!announceNull && !announceEmpty) {
      if (!hasAlt) alt = fallback;
    } else if (hasAlt && announceEmpty) {
      alt.Format(Message(DaxMessage::EMPTY_ALT_IMAGE).CStr(), fallback);
    } else if (!hasAlt && announceNull) {
      alt.Format(Message(DaxMessage::NOALTMSG).CStr(), fallback);
    } else {
      alt = fallback;
    }
  }

  ComBstr valueText;
  if (FAILED(input_->get_value(valueText.Out()))) DAX_THROW_HERE();
  std::u16string valueChars(valueText.View());
  if (type_ == kPassword) valueChars.assign(valueChars.size(), u'*');
  const CDaxString value(valueChars);

  CDaxString prefix;
  if (IsDisabled()) prefix += Message(DaxMessage::DISABLED_RENDER);
  if (IsReadOnly()) prefix += Message(DaxMessage::READONLY_RENDER);
  const bool events = HasEventHandlers();
  const long eventSetting = SettingInt(*this, EVENT_ANNOUNCEMENT);
  if (events && eventSetting == 2) prefix += Message(DaxMessage::EVENT_RENDER);
  if (context == DAXCTX_LINK) prefix += GetLabel();

  const bool empty = type_ == kImage ? !alt.HasText() : !value.HasText();
  CDaxString text;
  if (empty && type_ != kCheckbox && type_ != kHidden && type_ != kRadio) {
    text.FormatMessage(Message(row.empty).CStr(), prefix);
    text.renderStart = text.renderEnd = RenderBound(text.GetLength());
  } else {
    VARIANT_BOOL checked = VARIANT_FALSE;
    if (FAILED(input_->get_checked(&checked))) DAX_THROW_HERE();
    const long form = VariantTrue(checked) ? row.checked : row.unchecked;
    if (prefix.HasText()) {
      prefix = Trimmed(prefix);
      if (type_ != kRadio && type_ != kCheckbox && type_ != kText && (prefix == alt || prefix == value))
        prefix = CDaxString();
    }
    text.FormatMessage(Message(form).CStr(), value, alt, prefix);
    text.renderStart = RenderBound(prefix.GetLength());
    text.renderEnd = RenderBound(text.GetLength());
  }
  if (events && eventSetting == 1) text += Message(DaxMessage::EVENT_RENDER);
  CDaxString result(text);
  result += AccessKeyText(*this, accessKey_);
  result += CDaxString(u" ");
  result.renderStart = text.renderStart;
  result.renderEnd = text.renderEnd;
  lastRender_ = result;
  return result;
}

CDaxString CNodeINPUT::GetText() {
  if (type_ != kButton && type_ != kFile && type_ != kPassword && type_ != kText) return CDaxString();
  ComBstr value;
  if (FAILED(input_->get_value(value.Out()))) DAX_THROW_HERE();
  return CDaxString(value.View());
}

void CNodeINPUT::PutText(CDaxString text) {
  if (type_ != kButton && type_ != kFile && type_ != kPassword && type_ != kText) return;
  const bool changed = !(text == GetText());
  if (FAILED(input_->put_value(ComBstr(text.View())))) DAX_THROW_HERE();
  if (changed) selector_->InvokeByName(CDaxString(u"onchange"));
}

void CNodeINPUT::Highlight(long offset) {
  CZelDom* dom = GetDom();
  if (!dom || !dom->GetCollector() || !dom->GetCollector()->IsHighlighting()) return;
  if (type_ != kText) {
    CNodeObject::Highlight(offset);
  } else {
    textRange_->collapse(VARIANT_TRUE);
    textRange_->select();
    ComBstr valueText;
    if (FAILED(input_->get_value(valueText.Out()))) DAX_THROW_HERE();
    const std::u16string_view value = valueText.View();
    const size_t at = value.empty() ? std::u16string_view::npos : lastRender_.View().find(value);
    if (at == std::u16string_view::npos) {
      CNodeObject::Highlight(offset);
    } else if (const long k = offset - static_cast<long>(at); k >= 0) {
      ComPtr<IHTMLTxtRange> duplicate;
      if (SUCCEEDED(textRange_->duplicate(duplicate.Out())) && duplicate)
        CTextHighlighter::HighlightRange(duplicate, dom, k, lastRender_, offset);
    }
  }
  dom->SetPOR(*selector_);
}

CDaxString CNodeINPUT::WhereAmIPart(long terse, long first) {
  const TypeRow& row = kTypes[static_cast<size_t>(type_)];
  ComPtr<IHTMLFormElement> form;
  if (FAILED(input_->get_form(form.Out()))) form = nullptr;
  CDaxString text = FormWhereAmI(*this, *selector_, form, terse, row.whereTerse, row.whereVerbose);
  if (first) AppendCaptionLine(text, *this, ControlCaption(*selector_, /*first=*/false));
  AppendKeyLines(text, *this, accessKey_);
  return text;
}
