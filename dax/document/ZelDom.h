// CZelDom: the component's model of one loaded document (the top page or one frame). The browser core keeps
// one per frame document and sends every request for that frame to it. It holds the document's interfaces,
// the BODY position, the frame record, the settings and the core, the page summary and the point of regard
// (the reader's position, kept as a node proxy), and renders the spoken or plain text between two positions.
// Used only on the thread that owns the browser objects.
#pragma once

#include <memory>

#include "com/com.h"
#include "dax/com/CollectorServices.h"
#include "dax/document/QuickSummary.h"
#include "dax/model/DaxSettings.h"
#include "dax/model/NodeProxy.h"
#include "dax/model/NodeSelector.h"
#include "html/document.h"

class INodeObject;

// What the core knows of a document when it lists it.
struct CFrameRecord {
  IHTMLDocument2* document = nullptr;
  CDaxString title;                         // the frame element's title, else its name; empty for the top page
  CDaxString longdesc;                      // the frame element's longdesc
  IHTMLDocument2* parentDocument = nullptr;  // null for the top page
  IHTMLElement* frameElement = nullptr;      // the IFRAME element, null otherwise
};

class CZelDom : public IUnknown {
 public:
  // Takes the document's interfaces, its root and its BODY; throws CDomException 16 when any is missing.
  CZelDom(const CFrameRecord& frame, long frameIndex, ICollectorServices* collector, CDaxSettings* settings);
  CZelDom(const CZelDom&) = delete;
  CZelDom& operator=(const CZelDom&) = delete;
  virtual ~CZelDom();

  // Not reference counted: AddRef and Release answer 0; QueryInterface answers IUnknown and the model's
  // private identifier with the model itself.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** ppv) override;
  ULONG STDMETHODCALLTYPE AddRef() override { return 0; }
  ULONG STDMETHODCALLTYPE Release() override { return 0; }

  ICollectorServices* GetCollector() const { return collector_; }
  CDaxSettings* GetSettings() const { return settings_; }
  IHTMLDocument2* GetHTMLDocument() const { return document_; }
  IHTMLDocument3* GetHTMLDocument3() const { return document3_; }
  IHTMLDOMNode* GetRootNode() const { return rootNode_; }
  CNodeSelector GetBodyNode() const { return bodyPosition_; }
  const CNodeSelector& BodyPosition() const { return bodyPosition_; }
  IHTMLDocument2* GetParentDocument() const { return parentDocument_; }
  IHTMLElement* GetFrameElement() const { return frameElement_; }
  CZelDom* GetParentDom() const { return parentDom_; }
  long GetFrameIndex() const { return frameIndex_; }
  const CDaxString& GetFrameTitle() const { return frameTitle_; }
  const CDaxString& GetFrameLongdesc() const { return frameLongdesc_; }

  CQuickSummary GetQuickSummary() const { return quickSummary_; }
  // Script injection fills the summary.
  void SetQuickSummary(const CQuickSummary& summary) { quickSummary_ = summary; }

  // ---- Point of regard ----
  CNodeSelector GetPOR() const;
  // Moves the point of regard (binding the node object made for it); the offset becomes 0.
  void SetPOR(const CNodeSelector& position);
  long GetPOROffset() const { return porOffset_; }
  void SetPOROffset(long offset) { porOffset_ = offset; }
  INodeObject* GetPORNode() { return &porProxy_; }

  // Tells the document's event sink that the next document event is raised by the component itself.
  void MarkProgrammaticEvent();

  // ---- Text ranges ----
  // Replaces the highlighted range: the held one is collapsed to its start and selected (clearing the
  // visible selection), and a duplicate of the new one (when given) is held.
  void SetHighlightRange(IHTMLTxtRange* range);
  // The spoken text of every renderable position from start to end (both included), joined by one blank.
  CDaxString RenderText(const CNodeSelector& start, const CNodeSelector& end);
  // The plain text of the text nodes from start to end, run together, SELECT contents left out.
  CDaxString RenderTextRange(const CNodeSelector& start, const CNodeSelector& end);

 private:
  IHTMLDocument2* document_ = nullptr;
  CDaxString frameTitle_;
  CDaxString frameLongdesc_;
  IHTMLDocument2* parentDocument_ = nullptr;
  IHTMLElement* frameElement_ = nullptr;
  long frameIndex_ = 0;
  ICollectorServices* collector_ = nullptr;
  CDaxSettings* settings_ = nullptr;
  CZelDom* parentDom_ = nullptr;
  IHTMLDocument3* document3_ = nullptr;
  IHTMLDOMNode* rootNode_ = nullptr;
  CNodeSelector bodyPosition_;
  CNodeProxy porProxy_;
  long porOffset_ = 0;
  CQuickSummary quickSummary_;
  IHTMLTxtRange* highlightRange_ = nullptr;
  std::unique_ptr<IPageEventSink> documentEvents_;
};
