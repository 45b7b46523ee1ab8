// The window and the command target of an embedded object (an HTML document of the browser control answers
// both: html/document.h).
#pragma once

#include "com/dispatch.h"
#include "zelora/export.h"

ZELORA_API_BEGIN

DEFINE_GUID(IID_IOleWindow, 0x00000114, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);
DEFINE_GUID(IID_IOleCommandTarget, 0xB722BCCB, 0x4E68, 0x101B, 0xA2, 0xBC, 0x00, 0xAA, 0x00, 0x40, 0x47, 0x70);

// The window of an embedded object (an HTML document: the page window of its browser control).
struct IOleWindow : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetWindow(HWND* phwnd) = 0;
  virtual HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL fEnterMode) = 0;
};
ZELORA_INTERFACE_ID(IOleWindow, IUnknown, IID_IOleWindow);

typedef struct _tagOLECMD {
  ULONG cmdID;
  DWORD cmdf;  // OLECMDF_ flags
} OLECMD;

typedef struct _tagOLECMDTEXT {
  DWORD cmdtextf;
  ULONG cwActual;
  ULONG cwBuf;
  WCHAR rgwz[1];
} OLECMDTEXT;

// Commands by group and number. A group the target does not know answers OLECMDERR_E_UNKNOWNGROUP, a
// command it does not know OLECMDERR_E_NOTSUPPORTED (0x80040100).
struct IOleCommandTarget : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE QueryStatus(const GUID* pguidCmdGroup, ULONG cCmds, OLECMD prgCmds[],
                                                OLECMDTEXT* pCmdText) = 0;
  virtual HRESULT STDMETHODCALLTYPE Exec(const GUID* pguidCmdGroup, DWORD nCmdID, DWORD nCmdexecopt, VARIANT* pvaIn,
                                         VARIANT* pvaOut) = 0;
};
ZELORA_INTERFACE_ID(IOleCommandTarget, IUnknown, IID_IOleCommandTarget);

#define OLECMDERR_E_UNKNOWNGROUP ZELORA_HR(0x80040104L)

ZELORA_API_END
