#include "Reader.h"

void CReader::OnFocus(const CAccessible&) {}
CWideString CReader::GetControlContext(const CAccessible&) { return CWideString(); }
CWideString CReader::GetListPrefix(const CAccessible&) { return CWideString(); }
CWideString CReader::GetTaskbarPrefix(const CAccessible&) { return CWideString(); }
void CReader::SpeakIfControl(const CAccessible&) {}
void CReader::OnNameChange(const CAccessible&) {}
void CReader::OnValueChange(const CAccessible&, bool) {}
void CReader::OnListItemSelected(const CAccessible&) {}
