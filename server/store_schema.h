#pragma once
// The store's SQL: the table of contributions with its columns in the order of
// the record's fields, what databases of earlier versions lack, and the
// statements that write a record.

#include <span>
#include <string>
#include <string_view>

#include "protocol/wire_format.h"

namespace zqc::server {

/// Creates the table of contributions (an id, the record's fields in their
/// order with xmlfile and hostfile unique, whether the file is stored, who
/// created it when) and the table of marks, unless they exist.
std::string SchemaSql();

/// A column that databases of earlier versions lack; their rows get the
/// default, which lets nobody upload.
struct AddedColumn {
    std::string_view name;
    std::string_view definition;
};
std::span<const AddedColumn> AddedColumns();

/// The index that compares hostfiles without letter case (names are ASCII),
/// so that no two of them can land on one file of a case-insensitive disk.
/// Not unique: a database of an earlier version may hold such a pair already.
inline constexpr std::string_view FoldedHostfileIndex =
    "CREATE INDEX IF NOT EXISTS contributions_folded_hostfile ON contributions (lower(hostfile))";

/// The record's columns in their order, separated by commas.
std::string FieldList();

/// The bytes a record takes in the list answer, as SQL: its fields and 18 separators.
std::string ListBytesSql();

/// The insert of a record: its fields as parameters 1 to 18, then its creator
/// and creation time.
std::string InsertSql();
inline constexpr int InsertCreatorParameter = static_cast<int>(RecordFieldCount) + 1;
inline constexpr int InsertTimeParameter = static_cast<int>(RecordFieldCount) + 2;

/// The update of a record in place: its fields as parameters 1 to 18, then the
/// row, the address the owner updates from and the time.
std::string UpdateSql();
inline constexpr int UpdateRowParameter = static_cast<int>(RecordFieldCount) + 1;
inline constexpr int UpdateCreatorParameter = static_cast<int>(RecordFieldCount) + 2;
inline constexpr int UpdateTimeParameter = static_cast<int>(RecordFieldCount) + 3;

}  // namespace zqc::server
