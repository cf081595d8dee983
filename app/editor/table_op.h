// The twenty table operations that menus and the window hand to the editor: each with its stable
// raw value (the case name, what menu items carry), its menu title and, for fifteen of them, the
// toolkit command it stands for. The other five (delete table, the two sorts, CSV copy and the
// table editor) the editor carries out itself.
#pragma once

#include <scrivlet/table_editor.h>

#include <QString>
#include <QStringView>

#include <array>
#include <optional>
#include <vector>

namespace agendo::ui {

enum class TableOp {
    rowAbove, rowBelow, colLeft, colRight, deleteRow, deleteColumn, deleteTable,
    moveRowUp, moveRowDown, moveColLeft, moveColRight,
    alignLeft, alignCenter, alignRight, alignNone,
    sortAsc, sortDesc, format, copyCSV, edit,
};

inline constexpr int tableOpCount = 20;

namespace TableOps {

const std::array<TableOp, tableOpCount>& all();
QString rawValue(TableOp op);
// Exactly the twenty raw values.
std::optional<TableOp> fromRawValue(QStringView raw);
// The toolkit command's title where there is one, so menus and undo steps share one text.
QString title(TableOp op);
std::optional<scrivlet::TableCommand> command(TableOp op);
// The seven groups of the "Table" submenus, in menu order.
const std::vector<std::vector<TableOp>>& menuGroups();

}  // namespace TableOps
}  // namespace agendo::ui
