#include "speech_services/lines/LineRecord.h"

#include <algorithm>

#include "com/bstr.h"
#include "win/text.h"

CLineRecord::CLineRecord(int kind, const std::string& text, int language, int start, int length)
    : kind(kind), language(language), start(start), length(length == -1 ? static_cast<int>(text.size()) : length),
      text_(text) {}

void CLineRecord::SetText(const std::string& text) {
  text_ = text;
  start = 0;
  length = static_cast<int>(text.size());
}

CPacketLine::CPacketLine(IDaxPacket* packet, int language)
    : CLineRecord(LINE_PAGE, std::string(), language, 0, 0), packet_(packet) {
  if (!packet_) return;
  packet_->AddRef();
  BSTR raw = nullptr;
  LONG first = 0, last = 0, startChars = 0, len = 0;
  packet_->get_Text(&raw);
  packet_->get_StartRenderableTxt(&first);
  packet_->get_EndRenderableTxt(&last);
  packet_->get_Start(&startChars);
  packet_->get_Length(&len);
  renderableStart = static_cast<uint16_t>(first);
  renderableEnd = static_cast<uint16_t>(last);
  std::u16string_view wide = zelora::com::BstrView(raw);
  // In a UTF-8 process no character past ASCII is one byte: every one goes into the chain, and the text holds a
  // question mark in its place, so that the text keeps one byte per UTF-16 unit of the packet's text.
  const bool utf8 = GetACP() == CP_UTF8;
  const char16_t chained = FirstChainedCode();
  size_t split = 0;
  while (split < wide.size() && wide[split] < chained) ++split;
  text_ = zelora::win::WideToAnsi(wide.substr(0, split));
  for (size_t i = split; i < wide.size(); ++i) {
    char16_t c = wide[i];
    if (c < chained) {
      text_.push_back(static_cast<char>(c & 0xFF));
    } else {
      text_.push_back(c < 256 && !utf8 ? static_cast<char>(c) : '?');
      chain_.push_back({static_cast<uint16_t>(c), static_cast<int32_t>(i)});
    }
  }
  // The start in bytes: what the first `Start` characters take.
  std::u16string_view head = wide.substr(0, std::min<size_t>(std::max<LONG>(startChars, 0), wide.size()));
  start = static_cast<int>(head.size() <= split ? zelora::win::WideToAnsi(head).size()
                                                 : text_.size() - (wide.size() - head.size()));
  length = len;
  if (raw) SysFreeString(raw);
}

char16_t CPacketLine::FirstChainedCode() { return GetACP() == CP_UTF8 ? 0x80 : 161; }

std::string CPacketLine::ShownText() const {
  if (chain_.empty()) return text_;
  const bool utf8 = GetACP() == CP_UTF8;
  std::string out;
  size_t copied = 0;
  for (size_t k = 0; k < chain_.size(); ++k) {
    const size_t at = chain_[k].index;
    if (at >= text_.size() || at < copied) continue;
    out.append(text_, copied, at - copied);
    int units = 0;
    ChainCharAt(chain_, static_cast<int>(at), &units);
    std::u16string wide(1, static_cast<char16_t>(chain_[k].code));
    if (units == 2 && at + 1 < text_.size()) wide.push_back(static_cast<char16_t>(chain_[++k].code));
    if (chain_[k].code < 256 && !utf8) {
      out += text_[at];
    } else {
      out += zelora::win::WideToAnsi(wide);
    }
    copied = at + wide.size();
  }
  out.append(text_, std::min(copied, text_.size()), std::string::npos);
  return out;
}

CPacketLine::~CPacketLine() {
  if (packet_) packet_->Release();
}

IDaxPacketAttributes* CPacketLine::GetAttributes() const {
  if (!packet_) return nullptr;
  IDispatch* attributes = nullptr;
  if (FAILED(packet_->get_Attributes(&attributes)) || !attributes) return nullptr;
  IDaxPacketAttributes* typed = nullptr;
  attributes->QueryInterface(IID_IDaxPacketAttributes, reinterpret_cast<void**>(&typed));
  attributes->Release();
  return typed;
}

bool CPacketLine::FollowsBlank() const {
  IDaxPacketAttributes* attributes = GetAttributes();
  if (!attributes) return false;
  LONG blank = 0;
  const bool follows = SUCCEEDED(attributes->get_BlankBefore(&blank)) && blank;
  attributes->Release();
  return follows;
}
