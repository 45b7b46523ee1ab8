// Table reading on the document: switching it on and off, roaming, the table summary, the packets of one move
// (the cell, its spans, its place inside a spanning cell and its headers) and the lookup of header cells by id.
// Also the start of the separate browser for embedded files.
#include <string>

#include "com/object.h"
#include "dax/com/CoDaxPacket.h"
#include "dax/com/CoDaxPacketCollection.h"
#include "dax/document/TableSummary.h"
#include "dax/document/ZelDom.h"
#include "dax/model/DomException.h"
#include "dax/model/ZelTableJumper.h"
#include "win/handles.h"
#include "win/process.h"

using zelora::com::ComBstr;
using zelora::com::ComPtr;
using zelora::com::ComVariant;

namespace {

bool SameNode(IHTMLDOMNode* a, IHTMLDOMNode* b) {
  if (a == b) return true;
  if (!a || !b) return false;
  ComPtr<IUnknown> ua, ub;
  a->QueryInterface(IID_IUnknown, ua.OutVoid());
  b->QueryInterface(IID_IUnknown, ub.OutVoid());
  return ua && ua.Get() == ub.Get();
}

void AddTo(CoDaxPacketCollection* collection, IDispatch* packet) {
  ComPtr<IDispatch> held;
  held.Attach(packet);
  if (FAILED(collection->Add(held))) DAX_THROW_HERE();
}

void JoinInto(CoDaxPacketCollection* result, CoDaxPacketCollection* part) {
  if (part && part->Size() > 0 && FAILED(result->Join(part))) DAX_THROW_HERE();
}

void MarkHeader(IDispatch* packet) {
  ComPtr<IDaxPacket> p;
  ComPtr<IDispatch> attributes;
  ComPtr<IDaxPacketAttributes> a;
  if (!packet || FAILED(packet->QueryInterface(p.Out())) || FAILED(p->get_Attributes(attributes.Out())) ||
      !attributes || FAILED(attributes->QueryInterface(a.Out())) || FAILED(a->put_Item(1)) ||
      FAILED(a->put_Header(1)))
    DAX_THROW_HERE();
}

// An address with a scheme ("http:", "file:" ...): a letter, then letters, digits, '+', '-' or '.', then ':'.
// An http, https or ftp address (its scheme in any case), with "//" and a host after the colon.
bool IsWebAddress(std::u16string_view address) {
  const size_t colon = address.find(u':');
  if (colon == std::u16string_view::npos || colon > 5) return false;
  std::u16string scheme;
  for (char16_t c : address.substr(0, colon)) scheme += (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
  if (scheme != u"http" && scheme != u"https" && scheme != u"ftp") return false;
  const std::u16string_view rest = address.substr(colon + 1);
  return rest.size() > 2 && rest.substr(0, 2) == u"//" && rest[2] != u'/';
}

}  // namespace

// ---- Mode, roaming, summary ---------------------------------------------------------------------------------

void CZelDom::SetATRMode(bool on) {
  if (!on) {
    delete tableJumper_;
    tableJumper_ = nullptr;
    return;
  }
  if (tableJumper_) return;
  auto* jumper = new CZelTableJumper(GetPOR());
  tableJumper_ = jumper;
  SetPOR(*jumper);
}

bool CZelDom::GetATRRoam() const { return tableJumper_ && tableJumper_->IsPositionSaved(); }

void CZelDom::SetATRRoam(bool on) {
  if (!tableJumper_) DAX_THROW_HERE();
  long row = 0, column = 0;
  if (on && !tableJumper_->IsPositionSaved())
    tableJumper_->SavePosition(row, column);
  else if (!on && tableJumper_->IsPositionSaved())
    tableJumper_->RestorePosition();
}

long CZelDom::GetTableSummary(CTableSummary& summary) const {
  if (!tableJumper_) return DAXERR_NotInATRMode;
  summary.rowCount = tableJumper_->RowCount();
  summary.columnCount = tableJumper_->ColumnCount();
  summary.currentRow = tableJumper_->CurrentRow() + 1;
  summary.currentColumn = tableJumper_->CurrentColumn() + 1;
  return 0;
}

// ---- One move -----------------------------------------------------------------------------------------------

IDispatch* CZelDom::RenderATRJump(long direction) {
  CZelTableJumper* jumper = tableJumper_;
  if (!jumper) DAX_THROW_HERE();
  const CZelTableJumper::Move move = CZelTableJumper::MoveFor(direction);
  if (!move) DAX_THROW_HERE();
  ComPtr<IHTMLDOMNode> before(jumper->GetNode());
  (jumper->*move)();
  const bool singleStep = direction == DAXNAV_ATR_LEFT || direction == DAXNAV_ATR_RIGHT ||
                          direction == DAXNAV_ATR_UP || direction == DAXNAV_ATR_DOWN;
  const bool stay = singleStep && SameNode(before, jumper->GetNode()) && !jumper->IsAtEnd();

  ComPtr<CoDaxPacketCollection> result, content, spans, place;
  result.Attach(NewCollection());
  spans.Attach(NewCollection());
  place.Attach(NewCollection());
  const CNodeSelector at(*jumper);
  const long colSpan = jumper->GetCellColSpan();
  const long rowSpan = jumper->GetCellRowSpan();
  // The span and place texts are said with the cell's other packets in one breath: each begins with a blank,
  // as the empty cell's does, so that no two of them run together.
  auto numbered = [this](long message, long number) {
    CDaxString text;
    text.Format(settings_ ? settings_->GetMessage(message).CStr() : u"", number);
    return CDaxString(u" ") + text;
  };
  if (!stay) {
    if (jumper->IsAtEnd()) {
      content.Attach(NewCollection());
    } else {
      CZelTreeWalker end(at);
      end.SetAtEnd(end.HasChildren());
      IDispatch* range = CollectRange(at, end, DAXCTX_DEFAULT, -1);
      content.Attach(CoDaxPacketCollection::From(range));
    }
    if (content->Size() == 0) {
      const CDaxString empty = CDaxString(u" ") + (settings_ ? settings_->GetMessage(DaxMessage::EMPTY_CELL) : CDaxString());
      AddTo(content, MakeTextPacket(at, empty));
    }
    if (colSpan > 1) AddTo(spans, MakeTextPacket(at, numbered(DaxMessage::ATR_WIDTH, colSpan)));
    if (rowSpan > 1) AddTo(spans, MakeTextPacket(at, numbered(DaxMessage::ATR_HEIGHT, rowSpan)));
  }
  if (jumper->IsPositionSaved() && jumper->SavedRow() == jumper->CurrentRow() &&
      jumper->SavedColumn() == jumper->CurrentColumn())
    AddTo(result, MakeTextPacket(at, settings_ ? settings_->GetMessage(DaxMessage::ATR_ROAM_CURRENT) : CDaxString()));
  const long row = jumper->CurrentRow(), column = jumper->CurrentColumn();
  if (colSpan > 1) AddTo(place, MakeTextPacket(at, numbered(DaxMessage::ATR_COLUMN, jumper->ColumnOffset(row, column))));
  if (rowSpan > 1) AddTo(place, MakeTextPacket(at, numbered(DaxMessage::ATR_ROW, jumper->RowOffset(row, column))));
  ComPtr<IDispatch> headersDispatch;
  headersDispatch.Attach(RenderTableHeaders(jumper, direction, !stay));
  CoDaxPacketCollection* headers = CoDaxPacketCollection::From(headersDispatch);

  if (settings_ && settings_->GetBool(CELL_INFO_AFTER)) {
    JoinInto(result, content);
    JoinInto(result, headers);
    JoinInto(result, spans);
    JoinInto(result, place);
  } else {
    JoinInto(result, place);
    JoinInto(result, spans);
    JoinInto(result, headers);
    JoinInto(result, content);
  }
  return static_cast<IDaxPacketCollection*>(result.Detach());
}

IDispatch* CZelDom::RenderTableHeaders(CZelTableJumper* jumper, long direction, bool moved) {
  if (!jumper) DAX_THROW_HERE();
  const bool rows = settings_ && settings_->GetBool(READ_ROW_HEADERS);
  const bool columns = settings_ && settings_->GetBool(READ_COLUMN_HEADERS);
  const long rowLimit = rows ? settings_->GetInt(TABLE_ROWS_THRESHOLD) : -1;
  const long columnLimit = columns ? settings_->GetInt(TABLE_COLUMNS_THRESHOLD) : -1;
  const CDaxString text = jumper->GetHeaderText(direction, moved, columnLimit, rowLimit);
  ComPtr<CoDaxPacketCollection> collection;
  collection.Attach(NewCollection());
  if (text.HasText()) {
    ComPtr<IDispatch> packet;
    packet.Attach(MakeTextPacket(*jumper, text));
    MarkHeader(packet);
    if (FAILED(collection->Add(packet))) DAX_THROW_HERE();
  }
  return static_cast<IDaxPacketCollection*>(collection.Detach());
}

CNodeSelector CZelDom::GetHeaderCellById(const CDaxString& id) {
  const CDaxString wanted = CZelTableJumper::HeaderId(id.View());
  ComPtr<IHTMLElementCollection> headers;
  LONG length = 0;
  if (FAILED(document3_->getElementsByTagName(ComBstr(u"TH"), headers.Out())) || !headers ||
      FAILED(headers->get_length(&length)))
    DAX_THROW_HERE();
  if (wanted.GetLength() > 0) {
    for (LONG i = 0; i < length; ++i) {
      ComPtr<IDispatch> item;
      ComPtr<IHTMLElement> element;
      ComPtr<IHTMLDOMNode> node;
      if (FAILED(headers->item(ComVariant(i), ComVariant(), item.Out())) || !item ||
          FAILED(item->QueryInterface(element.Out())) || !element || FAILED(item->QueryInterface(node.Out())))
        DAX_THROW_HERE();
      ComBstr own;
      if (FAILED(element->get_id(own.Out()))) DAX_THROW_HERE();
      if (CZelTableJumper::HeaderId(own.View()) != wanted) continue;
      CNodeSelector found(this, node);
      found.BuildAncestorStack();
      return found;
    }
  }
  throw CDomException(DAXERR_HTMLIDNotFound);
}

// ---- The separate browser -----------------------------------------------------------------------------------

void CZelDom::OpenInSeparateBrowser(const CDaxString& address) {
  // Only web addresses leave the page. A bare name could name a local program, and the desktop's opener
  // would run a local file's launcher or hand a script address to whatever claims its scheme.
  if (!IsWebAddress(address.View())) return;
  CDaxString program = settings_ ? settings_->GetString(IEXPLORE_PATH) : CDaxString();
  program.TrimLeft(CDaxString::kBlankSet);
  program.TrimRight(CDaxString::kBlankSet);
  if (program.GetLength() >= 2 && program.View().front() == u'"' && program.View().back() == u'"')
    program = program.Mid(1, program.GetLength() - 2);
  if (program.GetLength() + 1 + address.GetLength() >= 256) DAX_THROW_HERE();
  if (program.GetLength() == 0) {
    ShellExecuteW(nullptr, u"open", address.CStr(), nullptr, nullptr, SW_SHOWNORMAL);
    return;
  }
  // The program gets the address as its one argument; nothing is read by a shell.
  std::u16string commandLine = zelora::win::QuoteCommandLineArgument(program.View()) + u" " +
                               zelora::win::QuoteCommandLineArgument(address.View());
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION started{};
  if (CreateProcessW(program.CStr(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                     &started)) {
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
  }
}
