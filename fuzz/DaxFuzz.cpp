// A page as the web-access component reads it, against any bytes: the page is built and its document model
// made, then every packet of its body is collected in walks of at most 50 packets, as the reader asks for
// them, and the reading position jumps by every unit in every direction. Nothing may crash, leak or hang.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "com/object.h"
#include "dax/com/CoDaxPacket.h"
#include "dax/com/CoDaxPacketCollection.h"
#include "dax/document/ZelDom.h"
#include "dax/model/DaxSettings.h"
#include "dax/model/DomException.h"
#include "dax/model/NodeProxy.h"
#include "dax/model/ZelTreeWalker.h"
#include "html/html.h"
#include "testsupport/FakeCollector.h"

namespace {

using zelora::com::ComBstr;
using zelora::com::ComPtr;

// The packets of one collection; false when it holds none. `last` is the position of its last packet.
bool ReadPackets(IDispatch* collection, CNodeSelector* last) {
  ComPtr<IDaxPacketCollection> packets;
  if (!collection ||
      FAILED(collection->QueryInterface(zelora::com::IidOf<IDaxPacketCollection>(), reinterpret_cast<void**>(packets.Out())))) {
    return false;
  }
  LONG count = 0;
  packets->get_Count(&count);
  bool any = false;
  for (LONG i = 0; i < count; ++i) {
    ComPtr<IDaxPacket> packet;
    if (packets->GetPacket(i, packet.Out()) != S_OK || !packet) continue;
    ComBstr text;
    packet->get_Text(text.Out());
    LONG v = 0;
    packet->get_Start(&v);
    packet->get_Length(&v);
    if (CNodeProxy* proxy = static_cast<CoDaxPacket*>(packet.Get())->NodeProxy()) {
      *last = *proxy;
      any = true;
    }
  }
  return any;
}

void Release(IDispatch* p) {
  if (p) p->Release();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CFakeCollector core;
  CDaxSettings settings;
  zelora::html::PageSource source;
  source.bytes = std::string_view(reinterpret_cast<const char*>(data), size);
  source.url = u"http://fuzz.example/dir/page.html";
  source.charset = "utf-8";
  ComPtr<IHTMLDocument2> doc;
  if (FAILED(zelora::html::CreateDocument(source, doc.Out())) || !doc) return 0;
  CFrameRecord record;
  record.document = doc;
  auto dom = std::make_unique<CZelDom>(record, 0, &core, &settings);

  CNodeSelector start = dom->GetBodyNode();
  CNodeSelector end = start;
  end.SetAtEnd(true);
  for (int walk = 0; walk < 200; ++walk) {
    IDispatch* batch = dom->CollectRange(start, end, DAXCTX_DEFAULT, -1);
    CNodeSelector last;
    const bool any = ReadPackets(batch, &last);
    Release(batch);
    if (!any) break;
    CZelTreeWalker next(last);
    if (next.IsEqual(end) || !next.MoveNext()) break;
    start = next;
  }
  // The reader's jumps, as the component's entry points make them (a refused jump is an exception they catch).
  for (long unit = DAXUNIT_BLOCK; unit <= DAXUNIT_WORD; ++unit) {
    for (long direction : {DAXNAV_FIRST, DAXNAV_NEXT, DAXNAV_NEXT, DAXNAV_NEXT10, DAXNAV_CURRENT, DAXNAV_PREVIOUS,
                           DAXNAV_PREV10, DAXNAV_LAST}) {
      try {
        Release(dom->RenderJump(direction, unit));
      } catch (const CDomException&) {
      }
    }
  }
  dom.reset();
  return 0;
}
