// CoDaxBrowser: the object a host creates to read pages. It is handed the host's browser control (or set up
// for page script), owns the component's settings store and the browser core, answers IDaxBrowser and is the
// one source of the events DDaxBrowserEvents. Nearly every member checks its arguments (an enumerated argument
// out of range: E_INVALIDARG, no event), forwards to the core or the settings store, and turns the core's
// DAXERR code into E_FAIL with the event Error ("reported"), or into E_FAIL alone ("quiet").
// Members that need the core answer E_FAIL before WebBrowser or InitializeForScripting was called.
#pragma once

#include <memory>

#include "com/connection.h"
#include "com/object.h"
#include "dax/com/DaxModuleLock.h"
#include "dax/com/OrvDaxTypeLib.h"
#include "dax/model/DaxString.h"

class CCollector;
class CDaxSettings;
struct IWebBrowser2;

class CoDaxBrowser : public zelora::com::Implements<zelora::com::Dispatch<IDaxBrowser, OrvDaxTypeLib>,
                                                    zelora::com::ConnectionPointContainerImpl> {
 public:
  CoDaxBrowser();
  ~CoDaxBrowser() override;

  // Set-up and documents.
  STDMETHODIMP get_WebBrowser(IDispatch** browser) override;
  STDMETHODIMP put_WebBrowser(IDispatch* browser) override;
  STDMETHODIMP InitializeForScripting() override;
  STDMETHODIMP AddDocument(IDispatch* document) override;
  STDMETHODIMP CreateDocuments() override;
  STDMETHODIMP DestroyDocuments() override;
  STDMETHODIMP get_NumberOfDocuments(LONG* count) override;
  STDMETHODIMP get_CurrentFrame(LONG* frame) override;
  STDMETHODIMP put_CurrentFrame(LONG frame) override;
  STDMETHODIMP NextFrame(DAXNAVDIRECTION direction) override;
  STDMETHODIMP IsFrameSet(VARIANT_BOOL* frameSet) override;
  STDMETHODIMP get_DaxDocument(IDispatch** document) override;
  STDMETHODIMP get_BrowserAddress(BSTR* address) override;
  STDMETHODIMP get_QuickSummary(IDispatch** summary) override;

  // Reading position and moves.
  STDMETHODIMP GetPOR(IDispatch** node, LONG* offset) override;
  STDMETHODIMP SetPOR(IDispatch* node, LONG offset) override;
  STDMETHODIMP ResetPOR(DAXNAVDIRECTION direction) override;
  STDMETHODIMP SetPORFromOrdinal(IDispatch* ordinal) override;
  STDMETHODIMP MovePorToRenderable() override;
  STDMETHODIMP MovePorToUndoJump() override;
  STDMETHODIMP MovePorToSelection() override;
  STDMETHODIMP GetActivateableNode(IDispatch** node) override;
  STDMETHODIMP RenderJump(DAXNAVDIRECTION direction, DAXUNIT unit, IDispatch** packets) override;
  STDMETHODIMP RenderJump2(DAXNAVDIRECTION direction, DAXUNIT unit, IDispatch** packets) override;
  STDMETHODIMP RenderATRJump(DAXNAVATRDIRECTION direction, IDispatch** packets) override;
  STDMETHODIMP JumpSelectOption(DAXNAVDIRECTION direction) override;
  STDMETHODIMP RenderWhereAmI(BSTR* text) override;
  STDMETHODIMP CoveringTitle(IDispatch* node, BSTR* title) override;
  STDMETHODIMP get_TableSummary(LONG* rows, LONG* columns, LONG* row, LONG* column) override;
  STDMETHODIMP get_AdvTableReadingMode(LONG* on) override;
  STDMETHODIMP put_AdvTableReadingMode(LONG on) override;
  STDMETHODIMP get_AdvTableReadingRoam(LONG* on) override;
  STDMETHODIMP put_AdvTableReadingRoam(LONG on) override;

  // Activation, forms and page events.
  STDMETHODIMP ActivateLink(DAXKEY_COMBO keys) override;
  STDMETHODIMP ActivateAccesskeyNode(BSTR key) override;
  STDMETHODIMP get_AccesskeysList(BSTR* list) override;
  STDMETHODIMP ConfigureFormSubmission(IDispatch** form) override;
  STDMETHODIMP RunFormSubmission(IDispatch* form, BSTR submitString) override;
  STDMETHODIMP RunPdfSubmission(BSTR submitString) override;
  STDMETHODIMP RunImpliedSubmission() override;
  STDMETHODIMP CollectEventHandlers(LONG* mask) override;
  STDMETHODIMP get_ActivateableJSEvents(LONG* mask) override;
  STDMETHODIMP put_ActivateableJSEvents(LONG mask) override;
  STDMETHODIMP IsProgrammaticEvent(VARIANT_BOOL* programmatic) override;
  STDMETHODIMP IsTabIndexPresented(VARIANT_BOOL* present) override;
  STDMETHODIMP SetMark() override;
  STDMETHODIMP get_Selection(BSTR* text) override;
  STDMETHODIMP put_Selection(IDispatch* begin, LONG beginOffset, IDispatch* end, LONG endOffset) override;
  STDMETHODIMP Back() override;
  STDMETHODIMP Forward() override;
  STDMETHODIMP Refresh() override;

  // Queued work.
  STDMETHODIMP CollectAllAsync(LONG cookie) override;
  STDMETHODIMP CollectLinksAsync(LONG cookie) override;
  STDMETHODIMP CollectMarkAsync(LONG cookie) override;
  STDMETHODIMP CollectSelectionAsync(LONG cookie) override;
  STDMETHODIMP CollectAccesskeysAsync(LONG cookie) override;
  STDMETHODIMP PlayBegin(LONG cookie, DAXPLAYPARAM fromWhere) override;
  STDMETHODIMP RenderSearchAsync(LONG cookie, BSTR text, DAXNAVDIRECTION direction, VARIANT_BOOL matchCase,
                                 VARIANT_BOOL firstSearch) override;
  STDMETHODIMP Abort() override;
  STDMETHODIMP Run() override;
  STDMETHODIMP IsWorkInProgress(VARIANT_BOOL* busy) override;

  // Settings.
  STDMETHODIMP get_BoolSetting(DAX_BOOL_SETTING key, LONG* value) override;
  STDMETHODIMP put_BoolSetting(DAX_BOOL_SETTING key, LONG value) override;
  STDMETHODIMP get_IntSetting(DAX_INT_SETTING key, LONG* value) override;
  STDMETHODIMP put_IntSetting(DAX_INT_SETTING key, LONG value) override;
  STDMETHODIMP get_StringSetting(DAX_STRING_SETTING key, BSTR* value) override;
  STDMETHODIMP put_StringSetting(DAX_STRING_SETTING key, BSTR value) override;
  STDMETHODIMP get_Message(DAX_MSGID key, BSTR* value) override;
  STDMETHODIMP put_Message(DAX_MSGID key, BSTR value) override;
  STDMETHODIMP get_DisplayNoAlt(LONG* value) override;
  STDMETHODIMP put_DisplayNoAlt(LONG value) override;
  STDMETHODIMP get_PlayRate(LONG* value) override;
  STDMETHODIMP put_PlayRate(LONG value) override;
  STDMETHODIMP get_Highlighting(LONG* value) override;
  STDMETHODIMP put_Highlighting(LONG value) override;
  STDMETHODIMP get_HighlightStyle(DAX_HIGHLIGHT_STYLE* style) override;
  STDMETHODIMP put_HighlightStyle(DAX_HIGHLIGHT_STYLE style) override;

  // The hidden members that raise the events.
  STDMETHODIMP _FireError(DAXERR code) override;
  STDMETHODIMP _FireConsoleEvent(INT dispid, IDispatch* event) override;
  STDMETHODIMP _FireNewDocuments(BSTR address) override;
  STDMETHODIMP _FirePacketsReady(INT cookie, IDispatch* collection, INT flags) override;
  STDMETHODIMP _FireBrowserEvent(INT dispid) override;
  STDMETHODIMP _FireRunRequest(INT milliseconds) override;
  STDMETHODIMP _FireSpeakEmbedded(LONG window) override;
  STDMETHODIMP _FireMoveWindow(LONG x, LONG y) override;
  STDMETHODIMP _FireResizeWindow(LONG cx, LONG cy) override;
  STDMETHODIMP _FireSelectChange() override;
  STDMETHODIMP _FireSelectClose() override;

  // The core (null before set-up), for the component's own use and tests.
  CCollector* GetCore() const { return core_.get(); }

 protected:
  void FinalRelease() override;

 private:
  // Makes the settings store and the core (with the browser control or none).
  void MakeCore(IWebBrowser2* browser);
  // A nonzero code raises Error with it and answers E_FAIL; 0 answers S_OK.
  HRESULT Reported(long code);

  CDaxModuleLock moduleLock_;
  zelora::com::ConnectionPoint events_{Identity(), DIID_DDaxBrowserEvents};
  IWebBrowser2* browser_ = nullptr;
  std::unique_ptr<CDaxSettings> settings_;
  std::unique_ptr<CCollector> core_;
  CDaxString address_;
};
