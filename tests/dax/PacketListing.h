// Test support for packets: the packets of a collection read back as plain records, and the listing of every
// packet of a page's body (as the collect-all request gathers them, in walks of at most 50 packets), one line
// a packet, for the golden listings beside the fixtures.
#pragma once

#include <string>
#include <vector>

#include "ModelTestSupport.h"
#include "dax/com/CoDaxPacket.h"
#include "dax/com/CoDaxPacketCollection.h"

namespace zelora::test::dax {

// Takes over a new reference.
inline ComPtr<IDispatch> Adopt(IDispatch* p) {
  ComPtr<IDispatch> out;
  out.Attach(p);
  return out;
}

struct PacketRecord {
  std::string text;
  long start = 0, length = 0, item = 0, lang = 0, eltClass = 0, flags = 0;
  long blankBefore = 0;  // the packet follows blank page text that gave no packet
  long boundStart = 0, boundEnd = 0;
  CNodeSelector position;
  // The part of the text that is read.
  std::string Read() const {
    if (start < 0 || length <= 0 || start >= static_cast<long>(text.size())) return "";
    return text.substr(static_cast<size_t>(start), static_cast<size_t>(length));
  }
};

inline std::vector<PacketRecord> Records(IDispatch* collection) {
  std::vector<PacketRecord> out;
  auto packets = As<IDaxPacketCollection>(collection);
  EXPECT_TRUE(packets);
  if (!packets) return out;
  LONG count = 0;
  packets->get_Count(&count);
  for (LONG i = 0; i < count; ++i) {
    ComPtr<IDaxPacket> packet;
    EXPECT_EQ(packets->GetPacket(i, packet.Out()), S_OK);
    PacketRecord r;
    ComBstr text;
    packet->get_Text(text.Out());
    r.text = CDaxString(text.View()).ToUtf8();
    LONG v = 0;
    packet->get_Start(&v), r.start = v;
    packet->get_Length(&v), r.length = v;
    packet->get_Lang(&v), r.lang = v;
    packet->get_StartRenderableTxt(&v), r.boundStart = v;
    packet->get_EndRenderableTxt(&v), r.boundEnd = v;
    ComPtr<IDispatch> attributesDispatch;
    packet->get_Attributes(attributesDispatch.Out());
    auto attributes = As<IDaxPacketAttributes>(attributesDispatch);
    if (attributes) {
      ELTCLASS c = ELTCLASS_DEFAULT;
      attributes->get_ELTCLASS(&c);
      r.eltClass = c;
      const std::pair<HRESULT (STDMETHODCALLTYPE IDaxPacketAttributes::*)(LONG*), long> bits[] = {
          {&IDaxPacketAttributes::get_VisitedLink, 0x01}, {&IDaxPacketAttributes::get_Link, 0x02},
          {&IDaxPacketAttributes::get_ListItem, 0x04},    {&IDaxPacketAttributes::get_MetaText, 0x08},
          {&IDaxPacketAttributes::get_Header, 0x10},      {&IDaxPacketAttributes::get_Item, 0x20},
          {&IDaxPacketAttributes::get_SearchResult, 0x40}};
      for (const auto& [get, bit] : bits) {
        LONG on = 0;
        ((*attributes).*get)(&on);
        if (on) r.flags |= bit;
      }
      r.item = (r.flags & 0x20) ? 1 : 0;
      LONG blank = 0;
      attributes->get_BlankBefore(&blank);
      r.blankBefore = blank;
    }
    if (CNodeProxy* proxy = static_cast<CoDaxPacket*>(packet.Get())->NodeProxy()) r.position = *proxy;
    out.push_back(r);
  }
  return out;
}

inline std::string Escape(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else if (c == '\t') out += "\\t";
    else if (c == '"') out += "\\\"";
    else out += c;
  }
  return out;
}

inline std::string Listing(const std::vector<PacketRecord>& records) {
  std::string out;
  for (const PacketRecord& r : records) {
    out += Describe(r.position) + " \"" + Escape(r.text) + "\" start=" + std::to_string(r.start) +
           " length=" + std::to_string(r.length) + " item=" + std::to_string(r.item) + " bounds=" +
           std::to_string(r.boundStart) + "/" + std::to_string(r.boundEnd) + " lang=" + std::to_string(r.lang) +
           " class=" + std::to_string(r.eltClass) + " flags=" + std::to_string(r.flags) + "\n";
  }
  return out;
}

// Every packet of the body, in walks of at most 50 packets, each walk going on after the last packet of the
// one before.
inline std::vector<PacketRecord> AllPackets(CZelDom& dom) {
  std::vector<PacketRecord> all;
  CNodeSelector start = dom.GetBodyNode();
  CNodeSelector end = start;
  end.SetAtEnd(true);
  for (int guard = 0; guard < 100000; ++guard) {
    ComPtr<IDispatch> batch;
    batch.Attach(dom.CollectRange(start, end, DAXCTX_DEFAULT, -1));
    std::vector<PacketRecord> records = Records(batch);
    if (records.empty()) break;
    all.insert(all.end(), records.begin(), records.end());
    CZelTreeWalker next(records.back().position);
    if (next.IsEqual(end) || !next.MoveNext()) break;
    start = next;
  }
  return all;
}

}  // namespace zelora::test::dax
