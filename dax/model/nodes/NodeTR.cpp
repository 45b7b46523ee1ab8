#include "dax/model/nodes/NodeTR.h"

#include "dax/model/DaxSettings.h"
#include "dax/model/DomException.h"
#include "html/elements.h"

using zelora::com::ComPtr;

namespace {
bool IsJump(DAXCTX context) { return context == DAXCTX_JUMPF || context == DAXCTX_JUMPB; }
}  // namespace

CNodeAttributes CNodeTR::GetPhraseAttributes(DAXCTX context, long phrase) {
  if (!IsJump(context) || phrase != 0) DAX_THROW_HERE();
  return GetAttributes();
}

long CNodeTR::GetRenderableCount(DAXCTX context) { return IsJump(context) && selector_->IsVisible() ? 1 : 0; }

CDaxString CNodeTR::RenderPhrase(DAXCTX context, long phrase) {
  if (!IsJump(context) || phrase != 0) DAX_THROW_HERE();
  if (selector_->IsAtEnd()) return CDaxString();
  ComPtr<IHTMLTableRow> row;
  LONG index = -1;
  if (!node_ || FAILED(node_->QueryInterface(row.Out())) || !row || FAILED(row->get_rowIndex(&index)))
    DAX_THROW_HERE();
  CDaxString text;
  text.Format(Message(DaxMessage::TR_JUMP_TOP).CStr(), static_cast<long>(index) + 1);
  return text;
}
