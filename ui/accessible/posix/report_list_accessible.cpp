// The generic report list of wx, drawn by hand on GTK, as a table for ATK:
// the table is the accessible of the window that draws the rows and takes the
// focus; its cells are made when a reader asks for them and dropped at each
// refill, so that a large list costs nothing until it is read.

#include <gtk/gtk-a11y.h>
#include <gtk/gtk.h>
#include <wx/listctrl.h>

#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "ui/accessible/accessible.h"
#include "ui/accessible/posix/installed_accessible.h"

namespace zqc {
namespace {

// ATK calls made on the table or a cell reach the wx list through one shared state that both point
// to, and read its texts, counts and selection at the time of the call. Changes go the other way:
// the object returned by ExposeReportList turns a refill or a new selection into ATK signals.
// Readers may hold tables and cells longer than the list lives, so each keeps a plain pointer that
// is set to null when it goes out of date, and the callbacks test it before they touch the list.
// Cells are numbered row by row, and index and place are converted with the current column count.
struct ListState;

}  // namespace
}  // namespace zqc

// One cell: its row and column, and the table it belongs to.
struct ZqcCellAccessible {
    // Must stay the first member: GObject treats a pointer to this struct as a pointer to its
    // parent, and AsCell casts back on the same ground.
    AtkObject parent;
    zqc::ListState* list;  // null once the cell is out of date
    long row;
    int column;
};
struct ZqcCellAccessibleClass {
    AtkObjectClass parent;
};
// The table.
struct ZqcTableAccessible {
    // The GTK parent gives the table its place on the screen and the widget's own states; only
    // what concerns rows and cells is added here.
    GtkWidgetAccessible parent;
    zqc::ListState* list;  // null once the list is gone
};
struct ZqcTableAccessibleClass {
    GtkWidgetAccessibleClass parent;
};

namespace zqc {
namespace {

// The table and its cells store this object's address, so it must not move or be copied while they
// point to it; it lives on the heap, owned by GtkListAccessible.
struct ListState {
    wxListCtrl* list = nullptr;
    wxWindow* rows = nullptr;  // the window that draws the rows
    // Borrowed: the reference belongs to the widget of the rows window, which drops it when
    // finalised.
    AtkObject* table = nullptr;
    std::function<wxString(long)> pictureName;
    std::function<void(long)> select;
    std::map<std::pair<long, int>, AtkObject*> cells;  // each holds a reference
    // One reference each, in column order; filled by TableColumnHeader.
    std::vector<AtkObject*> headers;
    long announced = -1;  // the selected row the reader was last told of

    int Columns() const { return list->GetColumnCount(); }
    long Rows() const { return list->GetItemCount(); }
    // The search starts before the first row, and -1 comes back when no row is selected.
    long Selected() const { return list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); }
    // Tests against the list as it is now. Row -1, which stands for "none selected", is refused
    // too, so Cell(-1, 0) is simply null.
    bool Valid(long row, int column) const { return row >= 0 && row < Rows() && column >= 0 && column < Columns(); }
    // The cell returned is borrowed from the map; a caller that hands it to ATK as a new reference
    // must add its own.
    AtkObject* Cell(long row, int column);
    void DropCells();
};

// Declared here because the type macro below names it. It fills in AtkComponent (place and focus),
// not AtkAction.
void CellActionInit(AtkComponentIface* iface);

}  // namespace
}  // namespace zqc

G_DEFINE_TYPE_WITH_CODE(ZqcCellAccessible, zqc_cell_accessible, ATK_TYPE_OBJECT,
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_COMPONENT, zqc::CellActionInit))

namespace zqc {
namespace {

ZqcCellAccessible* AsCell(gpointer object) { return reinterpret_cast<ZqcCellAccessible*>(object); }
ListState* StateOf(gpointer table) { return reinterpret_cast<ZqcTableAccessible*>(table)->list; }

// The text is read from the list at each call, so a changed item needs no notice here. The pointer
// returned is good until the same cell is asked for its name again.
const gchar* CellName(AtkObject* object) {
    ZqcCellAccessible* cell = AsCell(object);
    if (cell->list == nullptr || !cell->list->Valid(cell->row, cell->column)) return "";
    // ATK keeps the text it returns with the object until asked again.
    g_free(g_object_get_data(G_OBJECT(object), "zqc-text"));
    gchar* text = g_strdup(cell->list->list->GetItemText(cell->row, cell->column).utf8_str().data());
    // Stored without a destroy function, because the old text is freed by hand above and the last
    // one in finalize; adding one would free each text twice.
    g_object_set_data(G_OBJECT(object), "zqc-text", text);
    return text;
}

const gchar* CellDescription(AtkObject* object) {
    ZqcCellAccessible* cell = AsCell(object);
    // The row's picture is drawn in the first column: its kind describes that cell.
    if (cell->list == nullptr || cell->column != 0 || !cell->list->Valid(cell->row, 0)) return "";
    g_free(g_object_get_data(G_OBJECT(object), "zqc-description"));
    gchar* text = g_strdup(cell->list->pictureName(cell->row).utf8_str().data());
    g_object_set_data(G_OBJECT(object), "zqc-description", text);
    return text;
}

// Counts row by row: with 4 columns, row 2 and column 1 give 2 * 4 + 1 = 9, which TableChild turns
// back into 9 / 4 = 2 and 9 % 4 = 1.
gint CellIndex(AtkObject* object) {
    ZqcCellAccessible* cell = AsCell(object);
    if (cell->list == nullptr) return -1;
    return static_cast<gint>(cell->row * cell->list->Columns() + cell->column);
}

bool RowsWindowHasFocus(const ListState& state) { return gtk_widget_is_focus(state.rows->GetHandle()) != FALSE; }

// In the rows window; the list gives it in its own inner area, header included.
wxRect CellRect(const ListState& state, long row, int column) {
    wxRect rect;
    // An empty rectangle stands for a place the list cannot give: CellStates then leaves out
    // SHOWING, and CellExtents reports no size.
    if (!state.list->GetSubItemRect(row, column, rect)) return wxRect();
    // Goes by way of screen coordinates, since the two windows have different origins: with a
    // header 24 pixels high above the rows, y 24 in the list becomes y 0 here.
    rect.SetPosition(state.rows->ScreenToClient(state.list->ClientToScreen(rect.GetPosition())));
    return rect;
}

// The caller owns the set returned. VISIBLE is given to each valid cell, SHOWING only to one that
// lies at least partly in the visible part of the rows window, so a row scrolled away has the
// first without the second.
AtkStateSet* CellStates(AtkObject* object) {
    AtkStateSet* states = atk_state_set_new();
    ZqcCellAccessible* cell = AsCell(object);
    if (cell->list == nullptr || !cell->list->Valid(cell->row, cell->column)) {
        atk_state_set_add_state(states, ATK_STATE_DEFUNCT);
        return states;
    }
    const ListState& state = *cell->list;
    for (const AtkStateType type : {ATK_STATE_ENABLED, ATK_STATE_SENSITIVE, ATK_STATE_SELECTABLE, ATK_STATE_FOCUSABLE,
                                    ATK_STATE_TRANSIENT, ATK_STATE_VISIBLE}) {
        atk_state_set_add_state(states, type);
    }
    const wxRect rect = CellRect(state, cell->row, cell->column);
    if (!rect.IsEmpty() && rect.Intersects(wxRect(state.rows->GetClientSize()))) {
        atk_state_set_add_state(states, ATK_STATE_SHOWING);
    }
    if (state.list->GetItemState(cell->row, wxLIST_STATE_SELECTED) != 0) {
        atk_state_set_add_state(states, ATK_STATE_SELECTED);
        // Selection goes by row, so each cell of the selected row counts as focused while the rows
        // window has the focus.
        if (RowsWindowHasFocus(state)) atk_state_set_add_state(states, ATK_STATE_FOCUSED);
    }
    return states;
}

// Adds the cell's place in the rows window to the table's own extents, which GTK gives in the
// coordinates asked for. A table at (100, 200) and a cell at (10, 40) inside it give (110, 240).
// An out-of-date cell reports zeros.
void CellExtents(AtkComponent* component, gint* x, gint* y, gint* width, gint* height, AtkCoordType coords) {
    *x = *y = *width = *height = 0;
    ZqcCellAccessible* cell = AsCell(component);
    if (cell->list == nullptr || !cell->list->Valid(cell->row, cell->column)) return;
    gint tableX = 0;
    gint tableY = 0;
    atk_component_get_extents(ATK_COMPONENT(cell->list->table), &tableX, &tableY, nullptr, nullptr, coords);
    const wxRect rect = CellRect(*cell->list, cell->row, cell->column);
    *x = tableX + rect.x;
    *y = tableY + rect.y;
    *width = rect.width;
    *height = rect.height;
}

// A cell has no widget to focus, so its row is selected through the caller's function and the rows
// window takes the focus.
gboolean CellGrabFocus(AtkComponent* component) {
    ZqcCellAccessible* cell = AsCell(component);
    if (cell->list == nullptr || !cell->list->Valid(cell->row, cell->column)) return FALSE;
    cell->list->select(cell->row);
    cell->list->rows->SetFocus();
    return TRUE;
}

void CellActionInit(AtkComponentIface* iface) {
    iface->get_extents = CellExtents;
    iface->grab_focus = CellGrabFocus;
}

}  // namespace
}  // namespace zqc

static void zqc_cell_accessible_class_init(ZqcCellAccessibleClass* klass) {
    AtkObjectClass* object = ATK_OBJECT_CLASS(klass);
    object->get_name = zqc::CellName;
    object->get_description = zqc::CellDescription;
    object->get_index_in_parent = zqc::CellIndex;
    object->ref_state_set = zqc::CellStates;
    // The texts must be freed before the parent's finalize runs, as that one clears the data they
    // are found through.
    G_OBJECT_CLASS(klass)->finalize = [](GObject* cell) {
        g_free(g_object_get_data(cell, "zqc-text"));
        g_free(g_object_get_data(cell, "zqc-description"));
        G_OBJECT_CLASS(zqc_cell_accessible_parent_class)->finalize(cell);
    };
}
// A cell counts as out of date until ListState::Cell gives it its list and place.
static void zqc_cell_accessible_init(ZqcCellAccessible* cell) {
    cell->list = nullptr;
    cell->row = -1;
    cell->column = -1;
}

namespace zqc {
namespace {

AtkObject* ListState::Cell(long row, int column) {
    if (!Valid(row, column)) return nullptr;
    // A reference into the map: a missing place is added as null, and the assignment below stores
    // the new cell there. The map keeps the reference that g_object_new returns.
    AtkObject*& cell = cells[{row, column}];
    if (cell == nullptr) {
        cell = ATK_OBJECT(g_object_new(zqc_cell_accessible_get_type(), nullptr));
        ZqcCellAccessible* made = AsCell(cell);
        made->list = this;
        made->row = row;
        made->column = column;
        atk_object_set_role(cell, ATK_ROLE_TABLE_CELL);
        atk_object_set_parent(cell, table);
    }
    return cell;
}

// Each cell is cut off from the list before its signal goes out, so a listener that asks for its
// states at that moment gets DEFUNCT and not the data of a row that has been replaced.
void ListState::DropCells() {
    for (auto& [place, cell] : cells) {
        // A reader that still holds it finds it out of date.
        AsCell(cell)->list = nullptr;
        atk_object_notify_state_change(cell, ATK_STATE_DEFUNCT, TRUE);
        g_object_unref(cell);
    }
    cells.clear();
}

// AtkObject of the table.
gint TableChildCount(AtkObject* object) {
    // Only body cells are children; the column headers are reached through the AtkTable calls.
    ListState* state = StateOf(object);
    if (state == nullptr) return 0;
    return static_cast<gint>(state->Rows() * state->Columns());
}

AtkObject* TableChild(AtkObject* object, gint index) {
    ListState* state = StateOf(object);
    // Zero columns must be refused before the division below. An index past the last row needs no
    // test here, since Cell returns null for it.
    if (state == nullptr || state->Columns() == 0 || index < 0) return nullptr;
    AtkObject* cell = state->Cell(index / state->Columns(), index % state->Columns());
    return cell == nullptr ? nullptr : ATK_OBJECT(g_object_ref(cell));
}

// The function GTK's class had for states, saved by the class's init so that TableStates can
// extend its answer.
AtkStateSet* (*widgetStates)(AtkObject*) = nullptr;

AtkStateSet* TableStates(AtkObject* object) {
    AtkStateSet* states = widgetStates(object);
    // Tells readers to follow the table's active-descendant-changed signal instead of watching
    // each cell, which SelectionChanged relies on.
    atk_state_set_add_state(states, ATK_STATE_MANAGES_DESCENDANTS);
    return states;
}

// AtkTable.
AtkObject* TableRefAt(AtkTable* table, gint row, gint column) {
    ListState* state = StateOf(table);
    AtkObject* cell = state == nullptr ? nullptr : state->Cell(row, column);
    return cell == nullptr ? nullptr : ATK_OBJECT(g_object_ref(cell));
}
// The inverse of TableRowAt and TableColumnAt; -1 for a place outside the table.
gint TableIndexAt(AtkTable* table, gint row, gint column) {
    ListState* state = StateOf(table);
    if (state == nullptr || !state->Valid(row, column)) return -1;
    return row * state->Columns() + column;
}
gint TableColumnAt(AtkTable* table, gint index) {
    ListState* state = StateOf(table);
    return state == nullptr || state->Columns() == 0 ? -1 : index % state->Columns();
}
gint TableRowAt(AtkTable* table, gint index) {
    ListState* state = StateOf(table);
    return state == nullptr || state->Columns() == 0 ? -1 : index / state->Columns();
}
gint TableColumns(AtkTable* table) {
    ListState* state = StateOf(table);
    return state == nullptr ? 0 : state->Columns();
}
gint TableRows(AtkTable* table) {
    ListState* state = StateOf(table);
    return state == nullptr ? 0 : static_cast<gint>(state->Rows());
}
// The header returned is borrowed from the state, as AtkTable expects of this call.
AtkObject* TableColumnHeader(AtkTable* table, gint column) {
    ListState* state = StateOf(table);
    if (state == nullptr || column < 0 || column >= state->Columns()) return nullptr;
    // True at the first request and whenever the number of columns has changed since; the whole
    // set is then made anew.
    if (state->headers.size() != static_cast<std::size_t>(state->Columns())) {
        for (AtkObject* header : state->headers) g_object_unref(header);
        state->headers.clear();
        for (int k = 0; k < state->Columns(); ++k) {
            wxListItem item;
            item.SetMask(wxLIST_MASK_TEXT);
            state->list->GetColumn(k, item);
            AtkObject* header = ATK_OBJECT(g_object_new(ATK_TYPE_OBJECT, nullptr));
            atk_object_set_role(header, ATK_ROLE_TABLE_COLUMN_HEADER);
            // The headers start with blanks that place them: they are not read.
            atk_object_set_name(header, item.GetText().Strip(wxString::both).utf8_str().data());
            atk_object_set_parent(header, state->table);
            state->headers.push_back(header);
        }
    }
    return state->headers[static_cast<std::size_t>(column)];
}
const gchar* TableColumnDescription(AtkTable* table, gint column) {
    AtkObject* header = TableColumnHeader(table, column);
    return header == nullptr ? nullptr : atk_object_get_name(header);
}
// Reports at most one row, the first selected. The array is the caller's to free with g_free; a
// null rows asks for the count alone.
gint TableSelectedRows(AtkTable* table, gint** rows) {
    ListState* state = StateOf(table);
    const long selected = state == nullptr ? -1 : state->Selected();
    if (selected < 0) {
        if (rows != nullptr) *rows = nullptr;
        return 0;
    }
    if (rows != nullptr) {
        *rows = g_new(gint, 1);
        (*rows)[0] = static_cast<gint>(selected);
    }
    return 1;
}
gboolean TableRowSelected(AtkTable* table, gint row) {
    ListState* state = StateOf(table);
    // Without the test for row >= 0, row -1 would pass as selected whenever nothing is, because
    // Selected() is then -1 as well.
    return state != nullptr && row >= 0 && state->Selected() == row;
}
gboolean TableCellSelected(AtkTable* table, gint row, gint) { return TableRowSelected(table, row); }
// Goes through the caller's select function, so the program reacts as it does to a click.
gboolean TableSelectRow(AtkTable* table, gint row) {
    ListState* state = StateOf(table);
    if (state == nullptr || !state->Valid(row, 0)) return FALSE;
    state->select(row);
    return TRUE;
}

// ATK answers for the entries left unset, such as row headers and removing a selection, with null,
// zero or FALSE.
void TableInit(AtkTableIface* iface) {
    iface->ref_at = TableRefAt;
    iface->get_index_at = TableIndexAt;
    iface->get_column_at_index = TableColumnAt;
    iface->get_row_at_index = TableRowAt;
    iface->get_n_columns = TableColumns;
    iface->get_n_rows = TableRows;
    iface->get_column_header = TableColumnHeader;
    iface->get_column_description = TableColumnDescription;
    iface->get_selected_rows = TableSelectedRows;
    iface->is_row_selected = TableRowSelected;
    iface->is_selected = TableCellSelected;
    iface->add_row_selection = TableSelectRow;
}

// AtkSelection: the selected row's cells are the selected children.
gboolean SelectionAdd(AtkSelection* selection, gint index) {
    return TableSelectRow(ATK_TABLE(selection), TableRowAt(ATK_TABLE(selection), index));
}
gint SelectionCount(AtkSelection* selection) {
    ListState* state = StateOf(selection);
    return state == nullptr || state->Selected() < 0 ? 0 : state->Columns();
}
// Here index counts within the selection, which is one row, so it is the column; one out of range
// gives null.
AtkObject* SelectionRef(AtkSelection* selection, gint index) {
    ListState* state = StateOf(selection);
    if (state == nullptr || state->Selected() < 0) return nullptr;
    return TableRefAt(ATK_TABLE(selection), static_cast<gint>(state->Selected()), index);
}
gboolean SelectionHas(AtkSelection* selection, gint index) {
    return TableRowSelected(ATK_TABLE(selection), TableRowAt(ATK_TABLE(selection), index));
}

void SelectionInit(AtkSelectionIface* iface) {
    iface->add_selection = SelectionAdd;
    iface->get_selection_count = SelectionCount;
    iface->ref_selection = SelectionRef;
    iface->is_child_selected = SelectionHas;
}

}  // namespace
}  // namespace zqc

G_DEFINE_TYPE_WITH_CODE(ZqcTableAccessible, zqc_table_accessible, GTK_TYPE_WIDGET_ACCESSIBLE,
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_TABLE, zqc::TableInit)
                            G_IMPLEMENT_INTERFACE(ATK_TYPE_SELECTION, zqc::SelectionInit))

static void zqc_table_accessible_class_init(ZqcTableAccessibleClass* klass) {
    AtkObjectClass* object = ATK_OBJECT_CLASS(klass);
    object->get_n_children = zqc::TableChildCount;
    object->ref_child = zqc::TableChild;
    // Must be read before the next line replaces it; the other way round, TableStates would call
    // itself without end.
    zqc::widgetStates = object->ref_state_set;
    object->ref_state_set = zqc::TableStates;
}
// ExposeReportList sets the list after the accessible is installed; until then the table answers
// as one with no rows or columns.
static void zqc_table_accessible_init(ZqcTableAccessible* table) { table->list = nullptr; }

namespace zqc {
namespace {

// Owns the state and turns the program's notices into ATK signals. It must be destroyed while the
// list and its rows window still exist.
class GtkListAccessible final : public ListAccessible {
public:
    explicit GtkListAccessible(std::unique_ptr<ListState> state) : state_(std::move(state)) {}
    // The table is not released here, as the widget holds it. Clearing its pointer makes it answer
    // as empty from then on, even to a reader that keeps it.
    ~GtkListAccessible() override {
        state_->DropCells();
        for (AtkObject* header : state_->headers) g_object_unref(header);
        reinterpret_cast<ZqcTableAccessible*>(state_->table)->list = nullptr;
    }

    // The old cells go before the signal, so a reader that answers it by asking for cells gets new
    // ones. With announced back at -1, selecting the same row number after the refill is announced
    // again.
    void RowsReplaced() override {
        state_->DropCells();
        state_->announced = -1;
        g_signal_emit_by_name(state_->table, "model-changed");
    }

    void SetName(const wxString& name) override { atk_object_set_name(state_->table, name.utf8_str().data()); }

    void SelectionChanged() override {
        const long row = state_->Selected();
        // Repeated notices for the same row stay silent, so the reader does not speak it twice.
        if (row == state_->announced) return;
        // Null when no row was announced before. Going from row 4 to row 6 first reports the cell
        // (4, 0) as no longer selected, then the cell (6, 0) as selected.
        if (AtkObject* old = state_->Cell(state_->announced, 0)) {
            atk_object_notify_state_change(old, ATK_STATE_SELECTED, FALSE);
        }
        // Recorded before the signals below, so a notice for the same row that arrives during one
        // of them returns at once.
        state_->announced = row;
        // The first cell stands for the row and is made here if no reader has asked for it yet.
        AtkObject* cell = state_->Cell(row, 0);
        if (cell == nullptr) return;
        atk_object_notify_state_change(cell, ATK_STATE_SELECTED, TRUE);
        g_signal_emit_by_name(state_->table, "selection-changed");
        // What a reader follows in a table that manages its cells: it reads the new row.
        if (RowsWindowHasFocus(*state_)) {
            g_signal_emit_by_name(state_->table, "active-descendant-changed", cell);
            atk_object_notify_state_change(cell, ATK_STATE_FOCUSED, TRUE);
        }
    }

private:
    std::unique_ptr<ListState> state_;
};

// The generic list's children are its header and the window of its rows,
// which is the one that takes the focus.
wxWindow* RowsWindow(wxListCtrl& list) {
    for (wxWindow* child : list.GetChildren()) {
        if (child->AcceptsFocus()) return child;
    }
    return nullptr;
}

}  // namespace

// Both functions must be set, as they are called without a test. Nothing is installed on the
// widget before the rows window is known to exist, so a null result leaves the list as it was.
std::unique_ptr<ListAccessible> ExposeReportList(wxListCtrl& list, std::function<wxString(long)> pictureName,
                                                 std::function<void(long)> select) {
    auto state = std::make_unique<ListState>();
    state->list = &list;
    state->rows = RowsWindow(list);
    state->pictureName = std::move(pictureName);
    state->select = std::move(select);
    if (state->rows == nullptr || state->rows->GetHandle() == nullptr) return nullptr;
    state->table = InstallAccessible(state->rows->GetHandle(), zqc_table_accessible_get_type());
    atk_object_set_role(state->table, ATK_ROLE_TABLE);
    // The address stays the same when the pointer moves into GtkListAccessible below.
    reinterpret_cast<ZqcTableAccessible*>(state->table)->list = state.get();
    return std::make_unique<GtkListAccessible>(std::move(state));
}

}  // namespace zqc
