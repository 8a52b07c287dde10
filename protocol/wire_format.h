#pragma once
// What the client and the server must write alike, byte for byte: the
// endpoints' paths, the query versions and keys, the list answer's separators
// and the 18 fields of a record with their positions and keys. Both sides read
// these names, so that a change here reaches both at once.

#include <array>
#include <cstddef>
#include <string_view>

namespace zqc {

/// The endpoints' paths, without the "?" that starts a query.
inline constexpr std::string_view ListPath = "/zqc/zqcxmllist.php";
inline constexpr std::string_view CreatePath = "/zqc/zqcxmlcreate.php";
inline constexpr std::string_view UploadPath = "/zqc/zqcupload.php";
inline constexpr std::string_view RemovePath = "/zqc/zqcxmlremove.php";
inline constexpr std::string_view ViewPath = "/zqc/zqcview.php";
/// Where the stored files are served, each under its hostfile.
inline constexpr std::string_view FilesPath = "/zqc/upload/";

/// The mark between a path and its query; the client's queries then begin
/// with "&".
inline constexpr char QueryMark = '?';

/// The key that names the query's version, and the versions the client sends.
inline constexpr std::string_view VersionKey = "version";
inline constexpr std::string_view ListQueryVersion = "118";
inline constexpr std::string_view CreateQueryVersion = "125";

/// The list answer: each record ends with RecordSeparator, its fields are
/// separated by FieldSeparator.
inline constexpr char RecordSeparator = '\xA4';
inline constexpr char FieldSeparator = '\xAF';

/// The 18 fields of a record by position: the order of the list answer's
/// fields and of the create request's pairs after the version.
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
    FieldTagWindow = 14,
    FieldTagLinux = 15,
    FieldTagMac = 16,
    FieldZqpostlink = 17,
};
inline constexpr std::size_t RecordFieldCount = 18;

/// Each field's key in the create request, by position.
inline constexpr std::array<std::string_view, RecordFieldCount> RecordKeys = {
    "xmlfile",     "xmlsubv",  "hostfile",  "download", "file",         "date",
    "contributor", "password", "zqversion", "osx",      "sdescription", "ldescription",
    "category",    "tags",     "tagwindow", "taglinux", "tagmac",       "zqpostlink",
};

/// The removal request's keys, in the order it sends them; the stored file is
/// named "uploadfile" there.
inline constexpr std::string_view RemoveXmlfileKey = "xmlfile";
inline constexpr std::string_view RemoveUploadfileKey = "uploadfile";
inline constexpr std::string_view RemoveContributorKey = "contributor";
inline constexpr std::string_view RemovePasswordKey = "password";

/// The view page's key for the stored file it shows.
inline constexpr std::string_view ViewFileKey = "file";

/// The name of the upload's one form part, the one that holds the file.
inline constexpr std::string_view UploadPartName = "file";

}  // namespace zqc
