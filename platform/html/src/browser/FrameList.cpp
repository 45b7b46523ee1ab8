#include "FrameList.h"

#include <algorithm>

namespace zelora::html {

std::vector<com::ComPtr<IHTMLElement>> FrameList::Of(IHTMLDocument2* document) {
  std::vector<std::pair<LONG, com::ComPtr<IHTMLElement>>> found;
  com::ComPtr<IHTMLDocument3> d3;
  if (!document || FAILED(document->QueryInterface(IID_IHTMLDocument3, d3.OutVoid()))) return {};
  for (const char16_t* tag : {u"FRAME", u"IFRAME"}) {
    com::ComPtr<IHTMLElementCollection> c;
    if (FAILED(d3->getElementsByTagName(com::ComBstr(tag), c.Out())) || !c) continue;
    LONG n = 0;
    c->get_length(&n);
    for (LONG i = 0; i < n; ++i) {
      com::ComPtr<IDispatch> item;
      c->item(com::ComVariant(i), com::ComVariant(), item.Out());
      com::ComPtr<IHTMLElement> e;
      if (!item || FAILED(item->QueryInterface(IID_IHTMLElement, e.OutVoid()))) continue;
      LONG index = -1;
      e->get_sourceIndex(&index);
      found.emplace_back(index, e);
    }
  }
  std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<com::ComPtr<IHTMLElement>> out;
  out.reserve(found.size());
  for (auto& f : found) out.push_back(std::move(f.second));
  return out;
}

}  // namespace zelora::html
