#include "speech_services/lines/LineList.h"

#include "zelora/verify.h"

namespace {

IUnknown* Identity(IUnknown* object) {
  IUnknown* identity = nullptr;
  if (object) object->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity));
  if (identity) identity->Release();  // the object keeps it alive; only the address is compared
  return identity;
}

}  // namespace

CLineList::CLineList(IDaxPacketCollection* packets) {
  LONG count = 0;
  if (!packets || FAILED(packets->get_Count(&count))) return;
  for (LONG i = 0; i < count; ++i) {
    IDaxPacket* packet = nullptr;
    if (FAILED(packets->GetPacket(i, &packet)) || !packet) continue;
    LONG language = 0;
    packet->get_Lang(&language);
    Add(new CPacketLine(packet, static_cast<int>(language)));
    packet->Release();
  }
}

CLineList::~CLineList() {
  ZELORA_VERIFY(holds_ == 0);  // an output still holds the list: its owner did not tell it the list goes
  Clear();
}

void CLineList::Unhold() {
  ZELORA_VERIFY(holds_ > 0);
  --holds_;
}

void CLineList::Clear() {
  for (CLineRecord* r : records_) delete r;
  records_.clear();
}

void CLineList::Append(CLineList* other) {
  if (!other || other == this) return;
  for (CLineRecord* r : other->records_) records_.push_back(r);
  other->records_.clear();
}

int CLineList::FindPacket(IDispatch* node, int first) const {
  int count = GetCount();
  if (first < 0 || first >= count) return -1;
  IUnknown* wanted = Identity(node);
  if (!wanted) return -1;
  for (int k = 0; k < count; ++k) {
    int i = (first + k) % count;
    auto* line = dynamic_cast<CPacketLine*>(records_[static_cast<size_t>(i)]);
    if (!line || !line->Packet()) continue;
    IDispatch* other = nullptr;
    if (FAILED(line->Packet()->get_Node(&other)) || !other) continue;
    bool same = Identity(other) == wanted;
    other->Release();
    if (same) return i;
  }
  return -1;
}
