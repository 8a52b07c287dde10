#pragma once
// The check that a window's gadget table and its fixed ids agree.

#include <cstddef>

namespace zqc {

/// True when table holds one row per id from first to last, each row's id
/// counting up from first in the table's order: a window's ids then name its
/// rows, and a row left out or moved fails to compile.
template <typename Table>
constexpr bool IdsFollowTable(const Table& table, int first, int last) {
    for (std::size_t row = 0; row < table.size(); ++row) {
        if (table[row].id != first + static_cast<int>(row)) return false;
    }
    return table.size() == static_cast<std::size_t>(last - first + 1);
}

}  // namespace zqc
