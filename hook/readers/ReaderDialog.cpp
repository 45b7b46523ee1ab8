#include "Reader.h"

void CReader::OnShow(const CAccessible&) {}
bool CReader::IsSimpleMessageBox(const CAccessible&) { return true; }
void CReader::ReadDialog(const CAccessible&) {}
void CReader::ReadDialogFromFocus(const CAccessible&) {}
void CReader::OnComboListShown(const CAccessible&) {}
void CReader::OnVolumeControlShown(const CAccessible&) {}
