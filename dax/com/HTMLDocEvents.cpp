#include "dax/com/HTMLDocEvents.h"

#include "dax/com/Collector.h"
#include "dax/document/ZelDom.h"
#include "dax/model/NodeObject.h"
#include "html/elements.h"

using zelora::com::ComPtr;

CHTMLDocEvents* CHTMLDocEvents::Connect(CZelDom* dom, long frameIndex, CCollector* core) {
  if (!dom || !core) return nullptr;
  ComPtr<CHTMLDocEvents> sink = zelora::com::Make<CHTMLDocEvents>(dom, frameIndex, core);
  if (!sink) DAX_THROW_HERE();
  sink->Advise(dom->GetHTMLDocument());
  return sink.Detach();
}

CHTMLDocEvents::CHTMLDocEvents(CZelDom* dom, long frameIndex, CCollector* core)
    : CHTMLEventSink(DIID_HTMLDocumentEvents, core),
      document_(dom->GetHTMLDocument()),
      dom_(dom),
      frameIndex_(frameIndex) {}

void CHTMLDocEvents::Forget() {
  dom_ = nullptr;
  document_ = nullptr;
}

void CHTMLDocEvents::HandleEvent(DISPID id, VARIANT* result) {
  switch (id) {
    case DISPID_HTMLDOCUMENTEVENTS_ONMOUSEMOVE: case DISPID_HTMLDOCUMENTEVENTS_ONMOUSEUP:
    case DISPID_HTMLDOCUMENTEVENTS_ONMOUSEDOWN: case DISPID_HTMLDOCUMENTEVENTS_ONKEYDOWN:
    case DISPID_HTMLDOCUMENTEVENTS_ONKEYUP: case DISPID_HTMLDOCUMENTEVENTS_ONCLICK:
    case DISPID_HTMLDOCUMENTEVENTS_ONDBLCLICK: case DISPID_HTMLDOCUMENTEVENTS_ONSTOP:
      break;
    default:
      return;
  }
  const bool passing = std::exchange(passThrough_, false);
  if (id == DISPID_HTMLDOCUMENTEVENTS_ONSTOP) {
    core_->OnPageStop();
    if (result) {
      VariantClear(result);
      result->vt = VT_BOOL;
      result->boolVal = VARIANT_TRUE;
    }
    return;
  }
  ComPtr<IHTMLEventObj> event = EventOf(document_.Get());
  if (!event) return;
  switch (id) {
    case DISPID_HTMLDOCUMENTEVENTS_ONMOUSEMOVE:
      if (passing) return;
      BlurFormControl(event);
      core_->FireMouseMove(event);
      return;
    case DISPID_HTMLDOCUMENTEVENTS_ONMOUSEUP:
      if (passing) return;
      BlurFormControl(event);
      core_->OnPageMouseButton(event, dom_, /*down=*/false);
      core_->FireMouseUp(event);
      return;
    case DISPID_HTMLDOCUMENTEVENTS_ONMOUSEDOWN:
      if (passing) return;
      core_->RouteMouseEvent(event, frameIndex_);
      if (!Live()) return;
      core_->OnPageMouseButton(event, dom_, /*down=*/true);
      core_->FireMouseDown(event);
      return;
    case DISPID_HTMLDOCUMENTEVENTS_ONKEYDOWN:
      core_->FireKeyEvent(0x100, event);  // WM_KEYDOWN
      return;
    case DISPID_HTMLDOCUMENTEVENTS_ONKEYUP:
      core_->FireKeyEvent(0x101, event);  // WM_KEYUP
      return;
    case DISPID_HTMLDOCUMENTEVENTS_ONCLICK:
      if (passing) return;  // the component's own click reaches the page unchanged
      SetReturnValue(event, MayClick(event));
      return;
    case DISPID_HTMLDOCUMENTEVENTS_ONDBLCLICK:
      if (!passing) SetReturnValue(event, /*allow=*/false);
      return;
    default:
      return;
  }
}

bool CHTMLDocEvents::MayClick(IHTMLEventObj* event) {
  if (core_->RouteMouseEvent(event, frameIndex_) != 0 || !Live()) return false;
  CZelDom* current = nullptr;
  if (core_->GetCurrentDocument(current)) return false;
  try {
    const CNodeAttributes attributes = current->GetPORNode()->GetAttributes();
    if (attributes.eltClass == ELTCLASS_INPUT_Image) return true;
    if (attributes.eltClass == ELTCLASS_IMG) {
      ComPtr<IHTMLElement> element;
      ComPtr<IHTMLImgElement> image;
      VARIANT_BOOL isMap = VARIANT_FALSE;
      if (SUCCEEDED(current->GetPOR().GetElement(element.Out())) && element &&
          SUCCEEDED(element->QueryInterface(image.Out())) && image && SUCCEEDED(image->get_isMap(&isMap)) &&
          isMap == VARIANT_TRUE)
        return true;  // a server-side image map wants the point clicked
    }
  } catch (const CDomException&) {
    // Left to the host, as for any other element.
  }
  // The host decides; without a host sink the click goes on, unless a handler of the page cancelled it.
  SetReturnValue(event, /*allow=*/true);
  core_->FireMouseClick(event);
  return ReturnsTrue(event);
}

void CHTMLDocEvents::BlurFormControl(IHTMLEventObj* event) {
  if (!dom_ || !dom_->GetSettings() || !dom_->GetSettings()->GetBool(BLUR_ACTIVE_ELEMENTS)) return;
  const std::u16string tag = SourceTag(event);
  if (tag != u"INPUT" && tag != u"TEXTAREA" && tag != u"BUTTON" && tag != u"SELECT") return;
  ComPtr<IHTMLElement> source;
  ComPtr<IHTMLElement2> element;
  if (SUCCEEDED(event->get_srcElement(source.Out())) && source && SUCCEEDED(source->QueryInterface(element.Out())) &&
      element)
    element->blur();
}
