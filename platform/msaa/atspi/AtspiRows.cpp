// Tables as lists of rows.
#include "AtspiRows.h"

#include <algorithm>
#include <cstring>

#include "AtspiObject.h"
#include "BoundedText.h"
#include "win/text.h"

namespace zelora::msaa::atspi {
namespace {

// Columns read for a row; a wider table's further columns are left out.
constexpr int kMaxColumns = 32;
// Levels of a tree counted; a deeper row is said to be at this one.
constexpr int kMaxTreeLevel = 64;
// Rows looked at above a row of a Qt tree for those it lies below.
constexpr int kMaxIndentRows = 500;
// Cells looked at for a table's current cell, row after row from the first: each is a call into the program.
constexpr int kMaxCurrentCells = 512;

struct Table {
  explicit Table(AtspiAccessible* a) : iface(atspi_accessible_get_table_iface(a)) {}
  ~Table() {
    if (iface) g_object_unref(iface);
  }
  Table(const Table&) = delete;
  Table& operator=(const Table&) = delete;
  AtspiTable* iface;
};

int Columns(AtspiTable* table) {
  return std::clamp(static_cast<int>(atspi_table_get_n_columns(table, nullptr)), 0, kMaxColumns);
}

// Parts of a cell read for its text (a column that shows an icon and a name is a cell of two parts).
constexpr int kMaxCellParts = 4;
// Parts of a calendar's bar looked through for its month and year (arrows, month, year, the year's field).
constexpr int kMaxBarParts = 8;

bool IsBlankText(const std::u16string& text) {
  return text.find_first_not_of(u" \t\r\n") == std::u16string::npos;
}

// The cell's text: its name, as toolkits name a cell by what it shows; a cell of several parts (GTK's column of
// several renderers) has none of its own, and is read by the names of its parts.
std::u16string CellText(AtspiTable* table, int row, int column) {
  AtspiAccessible* cell = atspi_table_get_accessible_at(table, row, column, nullptr);
  if (!cell) return {};
  std::u16string text = NameOf(cell);
  if (IsBlankText(text)) {
    text.clear();
    std::u16string last;  // a part that says what the one before it said is left out
    const gint parts = std::min<gint>(atspi_accessible_get_child_count(cell, nullptr), kMaxCellParts);
    for (gint i = 0; i < parts; ++i) {
      AtspiAccessible* part = atspi_accessible_get_child_at_index(cell, i, nullptr);
      if (!part) continue;
      std::u16string name = NameOf(part);
      g_object_unref(part);
      if (IsBlankText(name) || name == last) continue;
      AppendWord(&text, name);
      last = std::move(name);
    }
  }
  g_object_unref(cell);
  return text;
}

std::u16string ColumnName(AtspiTable* table, int column) {
  if (AtspiAccessible* header = atspi_table_get_column_header(table, column, nullptr)) {
    std::u16string name = NameOf(header);
    g_object_unref(header);
    if (!name.empty()) return name;
  }
  gchar* description = atspi_table_get_column_description(table, column, nullptr);
  std::u16string name = description ? BoundedText(description) : std::u16string();
  g_free(description);
  return name;
}

// A cell's text as it is read beside its column's name: "Size: 2 KB".
std::u16string InColumn(AtspiTable* table, int column, const std::u16string& text) {
  const std::u16string name = ColumnName(table, column);
  return name.empty() ? text : name + u": " + text;
}

// The column that names a row: its first that holds a text (0 when none does).
int NameColumn(AtspiTable* table, int row, int columns) {
  for (int column = 0; column < columns; ++column) {
    if (!CellText(table, row, column).empty()) return column;
  }
  return 0;
}

// The left edge of a row's first cell.
LONG RowLeft(AtspiTable* table, int row) {
  AtspiAccessible* cell = atspi_table_get_accessible_at(table, row, 0, nullptr);
  if (!cell) return 0;
  const LONG left = ExtentsOf(cell).left;
  g_object_unref(cell);
  return left;
}

// Qt names no row that a tree's row lies below: the row's level is told by how far in its first cell stands, the
// nearest row above it that stands further out being the one it lies below, and the first row being at the top.
int IndentLevel(AtspiTable* table, int row) {
  const LONG top = RowLeft(table, 0);
  LONG left = RowLeft(table, row);
  int level = 1;
  for (int above = row - 1; above >= 0 && left > top && level < kMaxTreeLevel && row - above <= kMaxIndentRows;
       --above) {
    const LONG at = RowLeft(table, above);
    if (at < left) {
      ++level;
      left = at;
    }
  }
  return level;
}

// Whether a cell is one the user checks and unchecks: GTK tells no state of its toggles' cells that says so, but
// names their first action "toggle".
bool IsCheckCell(AtspiAccessible* cell) {
  if (HasState(cell, ATSPI_STATE_CHECKABLE) || HasState(cell, ATSPI_STATE_CHECKED)) return true;
  AtspiAction* action = atspi_accessible_get_action_iface(cell);
  if (!action) return false;
  bool toggles = false;
  if (atspi_action_get_n_actions(action, nullptr) > 0) {
    gchar* name = atspi_action_get_action_name(action, 0, nullptr);
    toggles = name && std::strcmp(name, "toggle") == 0;
    g_free(name);
  }
  g_object_unref(action);
  return toggles;
}

// The row's first cell that the user checks (a new reference), or null.
AtspiAccessible* CheckCell(AtspiTable* table, int row) {
  const int columns = Columns(table);
  for (int column = 0; column < columns; ++column) {
    AtspiAccessible* cell = atspi_table_get_accessible_at(table, row, column, nullptr);
    if (!cell) continue;
    if (NameOf(cell).empty() && IsCheckCell(cell)) return cell;
    g_object_unref(cell);
  }
  return nullptr;
}

}  // namespace

bool IsTreeRole(AtspiRole role) { return role == ATSPI_ROLE_TREE_TABLE || role == ATSPI_ROLE_TREE; }

bool IsDayGrid(AtspiAccessible* a) {
  if (RoleOf(a) != ATSPI_ROLE_TABLE) return false;
  AtspiAccessible* parent = atspi_accessible_get_parent(a, nullptr);
  if (!parent) return false;
  const bool calendar = RoleOf(parent) == ATSPI_ROLE_TABLE;
  g_object_unref(parent);
  return calendar;
}

bool IsRowTable(AtspiAccessible* a) {
  const AtspiRole role = RoleOf(a);
  if (role != ATSPI_ROLE_TABLE && !IsTreeRole(role)) return false;
  if (IsDayGrid(a)) return false;
  Table table(a);
  return table.iface != nullptr;
}

int RowLevel(AtspiAccessible* a, int row) {
  Table table(a);
  if (!table.iface) return 1;
  if (RoleOf(a) == ATSPI_ROLE_TREE) return IndentLevel(table.iface, row);
  AtspiAccessible* cell = atspi_table_get_accessible_at(table.iface, row, 0, nullptr);
  // Each cell names the cell of the row it lies below ("node child of").
  int level = 1;
  while (cell && level < kMaxTreeLevel) {
    AtspiAccessible* above = nullptr;
    GArray* relations = atspi_accessible_get_relation_set(cell, nullptr);
    for (guint i = 0; relations && i < relations->len; ++i) {
      AtspiRelation* relation = g_array_index(relations, AtspiRelation*, i);
      if (!above && atspi_relation_get_relation_type(relation) == ATSPI_RELATION_NODE_CHILD_OF &&
          atspi_relation_get_n_targets(relation) > 0) {
        above = atspi_relation_get_target(relation, 0);
      }
      g_object_unref(relation);
    }
    if (relations) g_array_free(relations, TRUE);
    g_object_unref(cell);
    cell = nullptr;
    if (!above) break;
    if (above == a) {  // a row at the top names the table itself
      g_object_unref(above);
      break;
    }
    cell = above;
    ++level;
  }
  if (cell) g_object_unref(cell);
  return level;
}

int RowCount(AtspiAccessible* a) {
  Table table(a);
  return table.iface ? std::max(0, static_cast<int>(atspi_table_get_n_rows(table.iface, nullptr))) : 0;
}

namespace {

// The row or the column of a cell of the table, from the cell's index: `at` finds it, `count` bounds it; -1 when
// the table has none for it.
int LineOfCell(AtspiAccessible* a, AtspiAccessible* cell, gint (*at)(AtspiTable*, gint, GError**),
               gint (*count)(AtspiTable*, GError**)) {
  Table table(a);
  const gint index = atspi_accessible_get_index_in_parent(cell, nullptr);
  if (!table.iface || index < 0) return -1;
  const gint line = at(table.iface, index, nullptr);
  return line >= 0 && line < count(table.iface, nullptr) ? line : -1;
}

}  // namespace

int RowOfCell(AtspiAccessible* a, AtspiAccessible* cell) {
  return LineOfCell(a, cell, atspi_table_get_row_at_index, atspi_table_get_n_rows);
}

int ColumnOfCell(AtspiAccessible* a, AtspiAccessible* cell) {
  return LineOfCell(a, cell, atspi_table_get_column_at_index, atspi_table_get_n_columns);
}

std::u16string CellReading(AtspiAccessible* a, AtspiAccessible* cell) {
  Table table(a);
  const int column = ColumnOfCell(a, cell);
  if (!table.iface || column < 0) return NameOf(cell);
  return InColumn(table.iface, column, NameOf(cell));
}

std::u16string DayReading(AtspiAccessible* grid, AtspiAccessible* cell) {
  std::u16string reading;
  Table table(grid);
  const int column = ColumnOfCell(grid, cell);
  if (table.iface && column >= 0 && RowOfCell(grid, cell) > 0) reading = CellText(table.iface, 0, column);
  AppendWord(&reading, NameOf(cell));
  // The month and year shown, the names of the buttons of the calendar's bar (its arrows have none).
  AtspiAccessible* calendar = atspi_accessible_get_parent(grid, nullptr);
  AtspiAccessible* bar = calendar ? atspi_accessible_get_child_at_index(calendar, 0, nullptr) : nullptr;
  const gint parts =
      bar && bar != grid ? std::min<gint>(atspi_accessible_get_child_count(bar, nullptr), kMaxBarParts) : 0;
  for (gint i = 0; i < parts; ++i) {
    AtspiAccessible* part = atspi_accessible_get_child_at_index(bar, i, nullptr);
    if (!part) continue;
    if (RoleOf(part) == ATSPI_ROLE_PUSH_BUTTON && HasState(part, ATSPI_STATE_SHOWING)) {
      const std::u16string name = NameOf(part);
      if (!IsBlankText(name)) AppendWord(&reading, name);
    }
    g_object_unref(part);
  }
  if (bar) g_object_unref(bar);
  if (calendar) g_object_unref(calendar);
  return reading;
}

int FirstSelectedRow(AtspiAccessible* a) {
  Table table(a);
  if (!table.iface) return -1;
  GArray* rows = atspi_table_get_selected_rows(table.iface, nullptr);
  const int row = rows && rows->len > 0 ? g_array_index(rows, gint, 0) : -1;
  if (rows) g_array_free(rows, TRUE);
  return row;
}

int CurrentCellRow(AtspiAccessible* a) {
  Table table(a);
  if (!table.iface) return -1;
  const int rows = std::max(0, static_cast<int>(atspi_table_get_n_rows(table.iface, nullptr)));
  const int columns = Columns(table.iface);
  int budget = kMaxCurrentCells;
  for (int row = 0; row < rows && budget > 0; ++row) {
    for (int column = 0; column < columns && budget > 0; ++column, --budget) {
      AtspiAccessible* cell = atspi_table_get_accessible_at(table.iface, row, column, nullptr);
      if (!cell) continue;
      const bool current = HasState(cell, ATSPI_STATE_FOCUSED);
      g_object_unref(cell);
      if (current) return row;
    }
  }
  return -1;
}

std::u16string RowName(AtspiAccessible* a, int row) {
  Table table(a);
  if (!table.iface) return {};
  return CellText(table.iface, row, NameColumn(table.iface, row, Columns(table.iface)));
}

std::u16string RowDescription(AtspiAccessible* a, int row) {
  Table table(a);
  if (!table.iface) return {};
  const int columns = Columns(table.iface);
  const int named = NameColumn(table.iface, row, columns);
  std::u16string description;
  for (int column = 0; column < columns; ++column) {
    if (column == named) continue;
    const std::u16string text = CellText(table.iface, row, column);
    if (text.empty()) continue;
    description += u", " + InColumn(table.iface, column, text);
  }
  return description;
}

LONG RowState(AtspiAccessible* a, int row) {
  Table table(a);
  if (!table.iface) return 0;
  LONG state = 0;
  if (AtspiAccessible* cell = atspi_table_get_accessible_at(table.iface, row, 0, nullptr)) {
    state = StateOf(cell);
    g_object_unref(cell);
  }
  state &= ~(STATE_SYSTEM_SELECTED | STATE_SYSTEM_FOCUSED);
  if (atspi_table_is_row_selected(table.iface, row, nullptr)) state |= STATE_SYSTEM_SELECTED;
  if (AtspiAccessible* check = CheckCell(table.iface, row)) {
    if (HasState(check, ATSPI_STATE_CHECKED)) state |= STATE_SYSTEM_CHECKED;
    g_object_unref(check);
  }
  return state;
}

bool RowChecks(AtspiAccessible* a, int row) {
  Table table(a);
  if (!table.iface) return false;
  AtspiAccessible* check = CheckCell(table.iface, row);
  if (check) g_object_unref(check);
  return check != nullptr;
}

RECT RowExtents(AtspiAccessible* a, int row) {
  Table table(a);
  if (!table.iface) return RECT{};
  RECT r{};
  const int columns = Columns(table.iface);
  for (int column : {0, columns - 1}) {
    AtspiAccessible* cell = column >= 0 ? atspi_table_get_accessible_at(table.iface, row, column, nullptr) : nullptr;
    if (!cell) continue;
    const RECT c = ExtentsOf(cell);
    g_object_unref(cell);
    if (column == 0) {
      r = c;
    } else {
      r.right = std::max(r.right, c.right);
      r.bottom = std::max(r.bottom, c.bottom);
    }
  }
  return r;
}

}  // namespace zelora::msaa::atspi
