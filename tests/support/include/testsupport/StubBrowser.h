// A browser object whose every IDaxBrowser member answers E_NOTIMPL, for tests that need a real IDaxBrowser
// (marshalling it, passing it around) but never call into it.
#pragma once

#include "dax/com/OrvDaxTypeLib.h"

// The members over the base given: the component's own dispatch, or a test's dispatch-less stub.
template <class Base>
class StubBrowserOf : public zelora::com::Implements<Base> {
 public:
  STDMETHODIMP get_WebBrowser(IDispatch**) override { return E_NOTIMPL; }
  STDMETHODIMP put_WebBrowser(IDispatch*) override { return E_NOTIMPL; }
  STDMETHODIMP get_DaxDocument(IDispatch**) override { return E_NOTIMPL; }
  STDMETHODIMP CreateDocuments() override { return E_NOTIMPL; }
  STDMETHODIMP get_CurrentFrame(LONG*) override { return E_NOTIMPL; }
  STDMETHODIMP put_CurrentFrame(LONG) override { return E_NOTIMPL; }
  STDMETHODIMP DestroyDocuments() override { return E_NOTIMPL; }
  STDMETHODIMP NextFrame(DAXNAVDIRECTION) override { return E_NOTIMPL; }
  STDMETHODIMP ActivateLink(DAXKEY_COMBO) override { return E_NOTIMPL; }
  STDMETHODIMP MovePorToRenderable() override { return E_NOTIMPL; }
  STDMETHODIMP MovePorToUndoJump() override { return E_NOTIMPL; }
  STDMETHODIMP RunFormSubmission(IDispatch*, BSTR) override { return E_NOTIMPL; }
  STDMETHODIMP ConfigureFormSubmission(IDispatch**) override { return E_NOTIMPL; }
  STDMETHODIMP RunPdfSubmission(BSTR) override { return E_NOTIMPL; }
  STDMETHODIMP RenderJump(DAXNAVDIRECTION, DAXUNIT, IDispatch**) override { return E_NOTIMPL; }
  STDMETHODIMP RenderATRJump(DAXNAVATRDIRECTION, IDispatch**) override { return E_NOTIMPL; }
  STDMETHODIMP RenderJump2(DAXNAVDIRECTION, DAXUNIT, IDispatch**) override { return E_NOTIMPL; }
  STDMETHODIMP RenderWhereAmI(BSTR*) override { return E_NOTIMPL; }
  STDMETHODIMP CoveringTitle(IDispatch*, BSTR*) override { return E_NOTIMPL; }
  STDMETHODIMP GetPOR(IDispatch**, LONG*) override { return E_NOTIMPL; }
  STDMETHODIMP SetPOR(IDispatch*, LONG) override { return E_NOTIMPL; }
  STDMETHODIMP Back() override { return E_NOTIMPL; }
  STDMETHODIMP Forward() override { return E_NOTIMPL; }
  STDMETHODIMP Refresh() override { return E_NOTIMPL; }
  STDMETHODIMP SetMark() override { return E_NOTIMPL; }
  STDMETHODIMP CollectAllAsync(LONG) override { return E_NOTIMPL; }
  STDMETHODIMP CollectLinksAsync(LONG) override { return E_NOTIMPL; }
  STDMETHODIMP CollectMarkAsync(LONG) override { return E_NOTIMPL; }
  STDMETHODIMP PlayBegin(LONG, DAXPLAYPARAM) override { return E_NOTIMPL; }
  STDMETHODIMP RenderSearchAsync(LONG, BSTR, DAXNAVDIRECTION, VARIANT_BOOL, VARIANT_BOOL) override { return E_NOTIMPL; }
  STDMETHODIMP Abort() override { return E_NOTIMPL; }
  STDMETHODIMP Run() override { return E_NOTIMPL; }
  STDMETHODIMP IsWorkInProgress(VARIANT_BOOL*) override { return E_NOTIMPL; }
  STDMETHODIMP get_BoolSetting(DAX_BOOL_SETTING, LONG*) override { return E_NOTIMPL; }
  STDMETHODIMP put_BoolSetting(DAX_BOOL_SETTING, LONG) override { return E_NOTIMPL; }
  STDMETHODIMP get_IntSetting(DAX_INT_SETTING, LONG*) override { return E_NOTIMPL; }
  STDMETHODIMP put_IntSetting(DAX_INT_SETTING, LONG) override { return E_NOTIMPL; }
  STDMETHODIMP get_StringSetting(DAX_STRING_SETTING, BSTR*) override { return E_NOTIMPL; }
  STDMETHODIMP put_StringSetting(DAX_STRING_SETTING, BSTR) override { return E_NOTIMPL; }
  STDMETHODIMP get_Message(DAX_MSGID, BSTR*) override { return E_NOTIMPL; }
  STDMETHODIMP put_Message(DAX_MSGID, BSTR) override { return E_NOTIMPL; }
  STDMETHODIMP get_AdvTableReadingMode(LONG*) override { return E_NOTIMPL; }
  STDMETHODIMP put_AdvTableReadingMode(LONG) override { return E_NOTIMPL; }
  STDMETHODIMP get_AdvTableReadingRoam(LONG*) override { return E_NOTIMPL; }
  STDMETHODIMP put_AdvTableReadingRoam(LONG) override { return E_NOTIMPL; }
  STDMETHODIMP get_DisplayNoAlt(LONG*) override { return E_NOTIMPL; }
  STDMETHODIMP put_DisplayNoAlt(LONG) override { return E_NOTIMPL; }
  STDMETHODIMP get_Highlighting(LONG*) override { return E_NOTIMPL; }
  STDMETHODIMP put_Highlighting(LONG) override { return E_NOTIMPL; }
  STDMETHODIMP get_HighlightStyle(DAX_HIGHLIGHT_STYLE*) override { return E_NOTIMPL; }
  STDMETHODIMP put_HighlightStyle(DAX_HIGHLIGHT_STYLE) override { return E_NOTIMPL; }
  STDMETHODIMP get_QuickSummary(IDispatch**) override { return E_NOTIMPL; }
  STDMETHODIMP _FireError(DAXERR) override { return E_NOTIMPL; }
  STDMETHODIMP _FireConsoleEvent(INT, IDispatch*) override { return E_NOTIMPL; }
  STDMETHODIMP _FireNewDocuments(BSTR) override { return E_NOTIMPL; }
  STDMETHODIMP _FirePacketsReady(INT, IDispatch*, INT) override { return E_NOTIMPL; }
  STDMETHODIMP _FireBrowserEvent(INT) override { return E_NOTIMPL; }
  STDMETHODIMP _FireRunRequest(INT) override { return E_NOTIMPL; }
  STDMETHODIMP get_PlayRate(LONG*) override { return E_NOTIMPL; }
  STDMETHODIMP put_PlayRate(LONG) override { return E_NOTIMPL; }
  STDMETHODIMP SetPORFromOrdinal(IDispatch*) override { return E_NOTIMPL; }
  STDMETHODIMP get_BrowserAddress(BSTR*) override { return E_NOTIMPL; }
  STDMETHODIMP get_TableSummary(LONG*, LONG*, LONG*, LONG*) override { return E_NOTIMPL; }
  STDMETHODIMP get_NumberOfDocuments(LONG*) override { return E_NOTIMPL; }
  STDMETHODIMP InitializeForScripting() override { return E_NOTIMPL; }
  STDMETHODIMP AddDocument(IDispatch*) override { return E_NOTIMPL; }
  STDMETHODIMP JumpSelectOption(DAXNAVDIRECTION) override { return E_NOTIMPL; }
  STDMETHODIMP ResetPOR(DAXNAVDIRECTION) override { return E_NOTIMPL; }
  STDMETHODIMP _FireSpeakEmbedded(LONG) override { return E_NOTIMPL; }
  STDMETHODIMP RunImpliedSubmission() override { return E_NOTIMPL; }
  STDMETHODIMP CollectEventHandlers(LONG*) override { return E_NOTIMPL; }
  STDMETHODIMP get_ActivateableJSEvents(LONG*) override { return E_NOTIMPL; }
  STDMETHODIMP put_ActivateableJSEvents(LONG) override { return E_NOTIMPL; }
  STDMETHODIMP IsProgrammaticEvent(VARIANT_BOOL*) override { return E_NOTIMPL; }
  STDMETHODIMP CollectAccesskeysAsync(LONG) override { return E_NOTIMPL; }
  STDMETHODIMP get_AccesskeysList(BSTR*) override { return E_NOTIMPL; }
  STDMETHODIMP ActivateAccesskeyNode(BSTR) override { return E_NOTIMPL; }
  STDMETHODIMP GetActivateableNode(IDispatch**) override { return E_NOTIMPL; }
  STDMETHODIMP CollectSelectionAsync(LONG) override { return E_NOTIMPL; }
  STDMETHODIMP get_Selection(BSTR*) override { return E_NOTIMPL; }
  STDMETHODIMP MovePorToSelection() override { return E_NOTIMPL; }
  STDMETHODIMP _FireMoveWindow(LONG, LONG) override { return E_NOTIMPL; }
  STDMETHODIMP _FireResizeWindow(LONG, LONG) override { return E_NOTIMPL; }
  STDMETHODIMP _FireSelectChange() override { return E_NOTIMPL; }
  STDMETHODIMP _FireSelectClose() override { return E_NOTIMPL; }
  STDMETHODIMP IsFrameSet(VARIANT_BOOL*) override { return E_NOTIMPL; }
  STDMETHODIMP IsTabIndexPresented(VARIANT_BOOL*) override { return E_NOTIMPL; }
  STDMETHODIMP put_Selection(IDispatch*, LONG, IDispatch*, LONG) override { return E_NOTIMPL; }
};

class StubBrowser : public StubBrowserOf<zelora::com::Dispatch<IDaxBrowser, OrvDaxTypeLib>> {};
