// CPageReader's jumps, frames, forms and summaries. Placeholder bodies until these operations are written:
// each reports a failure and changes nothing.
#include "browser/reader/PageReader.h"

int CPageReader::Jump(DAXNAVDIRECTION, DAXUNIT) { return -1; }
int CPageReader::JumpByUnit(DAXNAVDIRECTION) { return -1; }
int CPageReader::JumpAndShow(DAXNAVDIRECTION, DAXUNIT) { return -1; }
int CPageReader::JumpTableCell(DAXNAVATRDIRECTION) { return -1; }
int CPageReader::ActivateCurrent(DAXKEY_COMBO) { return -1; }
int CPageReader::EditFormField(IDaxNode*, bool) { return 1; }
int CPageReader::OnOptionChanged(IDaxNode*, DAXUNIT) { return 1; }
bool CPageReader::ActivateAccessKey(WCHAR) { return false; }
int CPageReader::SpeakPageSummary() { return -1; }
int CPageReader::SpeakWhereAmI() { return -1; }
int CPageReader::SetTableReadingMode(bool) { return -1; }
int CPageReader::SetTableRoam(bool) { return -1; }
bool CPageReader::SetEventKeyCode(LONG) { return false; }
bool CPageReader::ResetPosition() { return false; }
void CPageReader::ResetRepeat() {}
void CPageReader::SyncPosition() {}
bool CPageReader::MoveCursorToPOR(IDaxNode** node, LONG* offset) {
  if (node) *node = nullptr;
  if (offset) *offset = 0;
  return false;
}
int CPageReader::FilterFrameError(int) { return 0; }
int CPageReader::CrossFrame(int) { return 0; }
void CPageReader::SpeakNavigationError(int, int) {}
DAXUNIT CPageReader::UnitForReadingMode(int) { return DAXUNIT_ITEM; }
