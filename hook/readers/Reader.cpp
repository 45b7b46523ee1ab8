#include "Reader.h"

CReader::CReader() = default;

CReader::~CReader() = default;

int CReader::ToggleMode(const CAccessible&) { return 1; }

void CReader::OnEvent(const CAccessible&, DWORD) {}

bool CReader::OnMessage(const CAccessible&, DWORD, CEditObserver*) { return false; }

void CReader::OnRequest(const CAccessible&, int) {}

void CReader::SetCurrent(const CAccessible& object, int position) {
  current_ = object;
  position_ = position;
}

bool CReader::IsRecentForeground() { return false; }

void CReader::Read(const CAccessible&, int, bool) {}

CWideString CReader::GetObjectText(const CAccessible&, int* initialIndex) {
  if (initialIndex) *initialIndex = 0;
  return CWideString();
}

CWideString CReader::DescribeControl(const CAccessible&) { return CWideString(); }

void CReader::SpeakControl(const CAccessible&) {}

void CReader::ReportText(const CAccessible&) {}

void CReader::ResetProcessValues() {}
