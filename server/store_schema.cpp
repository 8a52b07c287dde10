/*
 * Builds the SQL text that creates the contributions table and lists, measures, inserts and
 * updates its rows. Column names come from RecordKeys in one order, so the table and the
 * statements agree on which parameter fills which field. Nothing is run here: the caller prepares
 * the text and binds by the header's parameter constants.
 */
#include "server/store_schema.h"

#include <cstddef>

namespace zqc::server {

namespace {

// Each definition repeats its column in SchemaSql, so a change belongs in both places.
constexpr AddedColumn EarlierVersionsLack[] = {
    {"creator", "creator BLOB NOT NULL DEFAULT x''"},
    {"created_at", "created_at INTEGER NOT NULL DEFAULT 0"},
};

std::string Parameter(std::size_t number) { return "?" + std::to_string(number); }

}  // namespace

std::string SchemaSql() {
    std::string sql = "CREATE TABLE IF NOT EXISTS contributions (\n    id INTEGER PRIMARY KEY,\n";
    for (std::size_t field = 0; field < RecordFieldCount; ++field) {
        const bool unique = field == FieldXmlfile || field == FieldHostfile;
        sql += "    " + std::string(RecordKeys[field]) + (unique ? " BLOB NOT NULL UNIQUE,\n" : " BLOB NOT NULL,\n");
    }
    return sql +
           "    has_file INTEGER NOT NULL DEFAULT 0,\n"
           "    creator BLOB NOT NULL DEFAULT x'',\n"
           "    created_at INTEGER NOT NULL DEFAULT 0\n"
           ");\n"
           "CREATE TABLE IF NOT EXISTS meta (key BLOB PRIMARY KEY, value BLOB NOT NULL);\n";
}

std::span<const AddedColumn> AddedColumns() { return EarlierVersionsLack; }

std::string FieldList() {
    std::string list;
    for (const std::string_view key : RecordKeys) {
        if (!list.empty()) list += ", ";
        list += key;
    }
    return list;
}

std::string ListBytesSql() {
    std::string sql;
    for (const std::string_view key : RecordKeys) sql += "length(" + std::string(key) + ") + ";
    return sql + std::to_string(RecordFieldCount);
}

std::string InsertSql() {
    std::string sql = "INSERT INTO contributions (" + FieldList() + ", creator, created_at) VALUES (";
    // Two more than the fields, for creator and created_at; has_file is not listed and starts at
    // its default 0.
    for (std::size_t i = 0; i < RecordFieldCount + 2; ++i) sql += i == 0 ? "?" : ", ?";
    return sql + ")";
}

std::string UpdateSql() {
    std::string sql = "UPDATE contributions SET ";
    for (std::size_t i = 0; i < RecordFieldCount; ++i) {
        if (i != 0) sql += ", ";
        sql += std::string(RecordKeys[i]) + " = " + Parameter(i + 1);
    }
    // A changed hostfile names a file that is not stored yet. An update of a
    // contribution left without its file opens its upload window again, for
    // the address the owner updates from (a given address; none keeps it).
    const std::string hostfile = Parameter(FieldHostfile + 1);
    const std::string creator = Parameter(UpdateCreatorParameter);
    // SQLite evaluates these against the old row, so hostfile is still the stored name although
    // the same UPDATE sets it. With has_file 1 and a.bin changed to b.bin, the first half is false
    // and has_file becomes 0; creator and created_at then change only if the bound address is
    // neither NULL nor empty.
    const std::string keeps = "(has_file AND hostfile = " + hostfile + ") OR coalesce(length(" + creator + "), 0) = 0";
    return sql + ", has_file = (has_file AND hostfile = " + hostfile + "), creator = CASE WHEN " + keeps +
           " THEN creator ELSE " + creator + " END, created_at = CASE WHEN " + keeps + " THEN created_at ELSE " +
           Parameter(UpdateTimeParameter) + " END WHERE id = " + Parameter(UpdateRowParameter);
}

}  // namespace zqc::server
