// The commands of the control's context menus (the SHDOCLC bundle's menu 24641), which its page window
// carries out: the page's (back, forward, refresh, select all, source), the image's (copy its text), the form
// control's (cut, copy, paste) and the link's (open, open in a new window, copy its address). The menu is shown
// for the element that is active: the innermost active element, through the frames.
#include "BrowserCore.h"

#include "Document.h"
#include "DomAccess.h"
#include "PageSite.h"
#include "TextClipboard.h"

namespace zelora::html {

using com::ComPtr;

namespace {

enum : UINT {
  kMenuBack = 2001,
  kMenuForward = 2002,
  kMenuRefresh = 2003,
  kMenuSelectAll = 2004,
  kMenuViewSource = 2005,
  kMenuCopyImageText = 2011,
  kMenuCut = 2021,
  kMenuCopy = 2022,
  kMenuPaste = 2023,
  kMenuOpenLink = 2051,
  kMenuOpenInNewWindow = 2052,
  kMenuCopyShortcut = 2053,
};

// The link an element is or lies in (an A or AREA with an address), and that address; null when none.
ComPtr<IHTMLElement> MenuLinkOf(IHTMLElement* element, std::u16string* href) {
  ComPtr<IHTMLElement> node(element);
  for (int depth = 0; node && depth < 1024; ++depth) {
    const std::u16string tag = TagOf(node.Get());
    if (tag == u"A") *href = Text(As<IHTMLAnchorElement>(node.Get()).Get(), &IHTMLAnchorElement::get_href);
    else if (tag == u"AREA") *href = Text(As<IHTMLAreaElement>(node.Get()).Get(), &IHTMLAreaElement::get_href);
    if (!href->empty()) return node;
    ComPtr<IHTMLElement> parent;
    node->get_parentElement(parent.Out());
    node = parent;
  }
  return nullptr;
}

// Runs a named command of the element's document.
void ExecOnDocumentOf(IHTMLElement* element, const char16_t* command) {
  ComPtr<IDispatch> disp;
  element->get_document(disp.Out());
  ComPtr<IHTMLDocument2> document = As<IHTMLDocument2>(disp.Get());
  if (!document) return;
  com::ComBstr name(command);
  VARIANT none;
  VariantInit(&none);
  VARIANT_BOOL done = VARIANT_FALSE;
  document->execCommand(name.Get(), VARIANT_FALSE, none, &done);
}

}  // namespace

void BrowserCore::RunMenuCommand(UINT id) {
  auto self = shared_from_this();
  switch (id) {
    case kMenuBack: GoHistory(-1); return;
    case kMenuForward: GoHistory(1); return;
    case kMenuRefresh: Refresh(top_); return;
    case kMenuViewSource: {
      // As the document's command target does it for its host.
      ComPtr<IOleCommandTarget> target = As<IOleCommandTarget>(top_ ? top_->document.Get() : nullptr);
      if (target) target->Exec(&CGID_MSHTML, HTMLID_VIEWSOURCE, 0, nullptr, nullptr);
      return;
    }
    default: break;
  }
  ComPtr<IHTMLElement> element = InputTarget();
  if (!element) return;
  switch (id) {
    case kMenuSelectAll: ExecOnDocumentOf(element.Get(), u"SelectAll"); break;
    case kMenuCut: ExecOnDocumentOf(element.Get(), u"Cut"); break;
    case kMenuCopy: ExecOnDocumentOf(element.Get(), u"Copy"); break;
    case kMenuPaste: ExecOnDocumentOf(element.Get(), u"Paste"); break;
    case kMenuCopyImageText:
      if (TagOf(element.Get()) == u"IMG") {
        const std::u16string alt = Text(As<IHTMLImgElement>(element.Get()).Get(), &IHTMLImgElement::get_alt);
        if (!alt.empty()) PutClipboardText(alt);
      }
      break;
    case kMenuOpenLink: element->click(); break;
    case kMenuOpenInNewWindow:
    case kMenuCopyShortcut: {
      std::u16string href;
      ComPtr<IHTMLElement> link = MenuLinkOf(element.Get(), &href);
      if (!link) break;
      if (id == kMenuCopyShortcut) {
        PutClipboardText(href);
      } else {
        ComPtr<IDispatch> disp;
        link->get_document(disp.Out());
        Document* d = Document::From(disp.Get());
        if (auto* site = d ? dynamic_cast<PageSite*>(d->host()) : nullptr) site->OpenInNewWindow(link.Get(), href);
      }
      break;
    }
    default: break;
  }
}

}  // namespace zelora::html
