#include "ControlReader.h"

#include "TovException.h"

namespace {
std::optional<bool> g_forcedOldVolumeControl;
}  // namespace

void CControlReader::Describe(CWideString& text) const { text.Empty(); }

bool CControlReader::IsOldVolumeControl() { return g_forcedOldVolumeControl.value_or(false); }

void CControlReader::ForceOldVolumeControl(std::optional<bool> forced) { g_forcedOldVolumeControl = forced; }

bool CControlReader::IsNameInTextBelow() const { return false; }

CAccessible CControlReader::GetLabelAbove(int) const { return CAccessible(); }

CAccessible CControlReader::GetTextBelow() const { return CAccessible(); }
