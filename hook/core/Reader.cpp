#include "Reader.h"

CReader::~CReader() = default;

int CReader::ToggleMode(const CAccessible&) { return 0; }

void CReader::OnEvent(const CAccessible&, DWORD) {}

bool CReader::OnMessage(const CAccessible&, DWORD, CEditObserver*) { return false; }

void CReader::OnRequest(const CAccessible&, int) {}

void CReader::SetCurrent(const CAccessible&, int) {}

bool CReader::IsRecentForeground() { return false; }

void CReader::Read(const CAccessible&, int, bool) {}

CWideString CReader::GetObjectText(const CAccessible&, int* initialIndex) {
  if (initialIndex) *initialIndex = 0;
  return CWideString();
}

CWideString CReader::DescribeControl(const CAccessible&) { return CWideString(); }
