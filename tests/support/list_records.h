#pragma once
// Libraries for tests, built the way a load builds them: from the text of a
// list answer made of owned records.

#include <cstdint>
#include <string>
#include <vector>

#include "protocol/contribution.h"
#include "protocol/list.h"

namespace zqc::test {

/// One record's answer fields as owned texts; the date as its seconds.
struct RecordText {
    std::string xmlfile;
    std::string xmlsubv;
    std::string hostfile;
    std::string download;
    std::string file;
    std::int32_t date = 0;
    std::string contributor;
    std::string password;
    std::string zqversion;
    std::string osx;
    std::string sdescription;
    std::string ldescription;
    std::string category;
    std::string tags;
    std::string tagwindow;
    std::string taglinux;
    std::string tagmac;
    std::string zqpostlink;
};

/// The piece of a list answer for record, its record separator included.
inline std::string ListPiece(const RecordText& record) {
    const std::string* const before[] = {&record.xmlfile, &record.xmlsubv, &record.hostfile, &record.download,
                                         &record.file};
    const std::string* const after[] = {&record.contributor, &record.password,     &record.zqversion,
                                        &record.osx,         &record.sdescription, &record.ldescription,
                                        &record.category,    &record.tags,         &record.tagwindow,
                                        &record.taglinux,    &record.tagmac,       &record.zqpostlink};
    std::string piece;
    for (const std::string* field : before) piece += *field + FieldSeparator;
    piece += std::to_string(record.date);
    for (const std::string* field : after) piece += FieldSeparator + *field;
    piece += RecordSeparator;
    return piece;
}

/// Replaces the records of library with records, loaded as from a server's
/// answer (so sorted by hostfile, with counts and contributors); the category
/// names are copied in first.
inline void LoadRecords(ContributionLibrary& library, const std::vector<RecordText>& records) {
    CopyCategoryTable(library.categories);
    std::string answer;
    for (const RecordText& record : records) answer += ListPiece(record);
    ResetCounts(library);
    ApplyListAnswer(library, std::move(answer));
}

}  // namespace zqc::test
