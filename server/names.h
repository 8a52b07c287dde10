#pragma once
// Names that reach the file system, and the record's fields by their keys.

#include <array>
#include <cstddef>
#include <string_view>

namespace zqc::server {

/// The longest name the server stores a record or file under.
inline constexpr std::size_t MaxNameBytes = 64;

/// True when name is 1 to 64 bytes of letters, digits, ".", "-" and "_" and
/// does not begin with ".": such a name stays inside its directory on every
/// system and never clashes with the server's own hidden working files.
bool IsSafeName(std::string_view name);

/// The name part of a client's file name: the text after its last backslash
/// or slash (the client sends a full Windows path).
std::string_view NamePart(std::string_view filename);

/// The 18 stored fields of a contribution, by the keys of the create request,
/// in the order of the list answer's fields.
inline constexpr std::size_t RecordFieldCount = 18;
inline constexpr std::array<std::string_view, RecordFieldCount> RecordKeys = {
    "xmlfile",   "xmlsubv", "hostfile",     "download",     "file",     "date",
    "contributor", "password", "zqversion", "osx",          "sdescription", "ldescription",
    "category",  "tags",    "tagwindow",    "taglinux",     "tagmac",   "zqpostlink",
};

/// Positions in RecordKeys.
enum RecordField : std::size_t {
    FieldXmlfile = 0,
    FieldXmlsubv = 1,
    FieldHostfile = 2,
    FieldDownload = 3,
    FieldFile = 4,
    FieldDate = 5,
    FieldContributor = 6,
    FieldPassword = 7,
    FieldZqversion = 8,
    FieldOsx = 9,
    FieldSdescription = 10,
    FieldLdescription = 11,
    FieldCategory = 12,
    FieldTags = 13,
    FieldTagwindow = 14,
    FieldTaglinux = 15,
    FieldTagmac = 16,
    FieldZqpostlink = 17,
};

}  // namespace zqc::server
