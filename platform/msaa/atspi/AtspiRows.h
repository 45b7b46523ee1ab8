// A table of the mirrored program (a GTK tree view, a Qt table view) as the platform's list view in report view:
// each row is an item of the list (child id = row + 1), named by its first column that holds a text; its other
// columns make its description, each after its column's name ("Size: 2 KB"), so that an item is read with all
// its columns; a row with a cell of a toggle is a check box, checked as its toggle is. A tree table (a tree view
// whose rows have rows below them) is such a list of the rows it shows, each a tree item whose value is its level
// (1 at the top) and whose state says whether it is expanded; so is a tree whose rows are a table's (Qt's tree
// views).
#pragma once

#include <atspi/atspi.h>

#include <string>

#include "msaa/accessible.h"

namespace zelora::msaa::atspi {

// Whether the role is a tree's: GTK's tree table, or Qt's tree, which answers for its rows as a table does.
bool IsTreeRole(AtspiRole role);
// Whether the object is such a table: a table, tree table or tree that answers for its rows.
bool IsRowTable(AtspiAccessible* a);
// Whether a table is the grid of days of a calendar (Qt's, a table within the table of the calendar, under its bar
// of month and year), read day by day rather than by weeks.
bool IsDayGrid(AtspiAccessible* a);
// The reading of a day of a calendar's grid: its day of the week (its column's, in the grid's first row), its
// number, and the month and year the calendar shows ("Sat 16 March 2024").
std::u16string DayReading(AtspiAccessible* grid, AtspiAccessible* cell);
// The level of a row of a tree table: 1 for a row at the top, 2 for one below it ...
int RowLevel(AtspiAccessible* table, int row);
int RowCount(AtspiAccessible* table);
// The row a cell of the table lies in, or -1.
int RowOfCell(AtspiAccessible* table, AtspiAccessible* cell);
// The column a cell of the table lies in, or -1.
int ColumnOfCell(AtspiAccessible* table, AtspiAccessible* cell);
// A cell of the table read alone, after its column's name: "Size: 2 KB".
std::u16string CellReading(AtspiAccessible* table, AtspiAccessible* cell);
// The first selected row, or -1.
int FirstSelectedRow(AtspiAccessible* table);
// The row of the table's current cell (the one its focus stands on while the table has it), or -1. A table whose
// cells are chosen one by one (Qt's) has no row selected.
int CurrentCellRow(AtspiAccessible* table);

std::u16string RowName(AtspiAccessible* table, int row);
// ", Size: 2 KB, Kind: text" for a row whose name is its first column; empty for a table of one column.
std::u16string RowDescription(AtspiAccessible* table, int row);
// The state of the row's first cell, selected when the table says the row is, and checked when its check cell is.
LONG RowState(AtspiAccessible* table, int row);
// Whether the row has a cell the user checks and unchecks (the column of toggles of a GTK tree view): such a row
// is read as a check box, named with all its columns.
bool RowChecks(AtspiAccessible* table, int row);
RECT RowExtents(AtspiAccessible* table, int row);

}  // namespace zelora::msaa::atspi
