// CTableSummary: what the host is told about the table being read: its size and the current cell (counted
// from 1). A new record holds zeros.
#pragma once

class CTableSummary {
 public:
  CTableSummary() = default;
  virtual ~CTableSummary() = default;

  long rowCount = 0;
  long columnCount = 0;
  long currentRow = 0;
  long currentColumn = 0;
};
