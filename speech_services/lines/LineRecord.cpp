#include "speech_services/lines/LineRecord.h"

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
  size_t split = 0;
  while (split < wide.size() && wide[split] < 161) ++split;
  text_ = zelora::win::WideToAnsi(wide.substr(0, split));
  for (size_t i = split; i < wide.size(); ++i) {
    char16_t c = wide[i];
    if (c < 161) {
      text_.push_back(static_cast<char>(c & 0xFF));
    } else {
      text_.push_back(c < 256 ? static_cast<char>(c) : '?');
      chain_.push_back({static_cast<uint16_t>(c), static_cast<uint16_t>(i)});
    }
  }
  // The start in bytes: what the first `Start` characters take.
  std::u16string_view head = wide.substr(0, std::min<size_t>(std::max<LONG>(startChars, 0), wide.size()));
  start = static_cast<int>(head.size() <= split ? zelora::win::WideToAnsi(head).size()
                                                 : text_.size() - (wide.size() - head.size()));
  length = len;
  if (raw) SysFreeString(raw);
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
