#include "listing/selected_copy.h"

#include "core/text.h"

namespace zqc {

std::string SelectedExtension(std::string_view file) { return ToUpperAscii(FileExtension(file)); }

void CopyToSelected(const Contribution& record, SelectedContribution& selected) {
    selected.xmlfile = record.xmlfile;
    selected.xmlsubv = record.xmlsubv;
    selected.hostfile = record.hostfile;
    selected.file = record.file;
    // The time stamp after the leading "C"; a record file name shorter than
    // that (a broken answer) gives what there is rather than failing.
    selected.date = record.xmlfile.size() > 1 ? record.xmlfile.substr(1, 10) : std::string();
    selected.contributor = record.contributor;
    selected.password = record.password;
    selected.zqversion = record.zqversion;
    selected.sdescription = record.sdescription;
    selected.ldescription = record.ldescription;
    selected.category = record.categorylabel;
    selected.tags = record.tags;
    selected.tagwindow = record.tagwindow;
    selected.taglinux = record.taglinux;
    selected.tagmac = record.tagmac;
    selected.zqpostlink = record.zqpostlink;
}

}  // namespace zqc
