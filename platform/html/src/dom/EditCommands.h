// Cut, copy and paste of a document: they work on its active element when that is a text control (a text or
// password INPUT, a TEXTAREA), on the control's selection or caret, with the station's clipboard.
#pragma once

#include <string_view>

#include "win/types.h"

namespace zelora::html {

class Document;

enum class EditCommand { kCut, kCopy, kPaste };

// The edit command named (any case: "Cut", "Copy", "Paste"); false for another name.
bool ParseEditCommand(std::u16string_view name, EditCommand* command);
// Carries out the command; done tells whether anything was cut, copied or pasted. Nothing happens (S_OK, not
// done) when the active element is no enabled text control, when nothing is selected for cut or copy, for cut
// or paste on a read-only control, for cut or copy on a password field, or when the clipboard holds no text.
HRESULT ExecEditCommand(Document* document, EditCommand command, bool* done);

}  // namespace zelora::html
