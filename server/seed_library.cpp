/*
 * Loads a directory of sample contributions into a store. ReadSeedLibrary parses the whole text
 * file and reads the files it names before anything is stored, so a malformed library changes
 * nothing. SeedStore then saves each record before attaching its file and marks the store as
 * seeded last. A run that stops midway is therefore repeated in full at the next call, where
 * records and files already present count as success.
 */
#include "server/seed_library.h"

#include <filesystem>

#include "core/text.h"
#include "platform/input_file.h"

namespace zqc::server {

namespace {

// Lines of a text file end in CR LF on the client's system.
std::string WithCrLf(std::string_view text) {
    std::string converted;
    // The extra twentieth is only a first guess at the added bytes; a text with shorter lines
    // makes the string grow again.
    converted.reserve(text.size() + text.size() / 20);
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Line ends that already have their CR stay as they are, so a mixed text such as a LF b CR
        // LF comes out with one CR before each LF.
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) converted += '\r';
        converted += text[i];
    }
    return converted;
}

// The extension is compared in lower case, so Demo.ZQ counts as text. A name without a dot
// doesn't, and its file is stored byte for byte.
bool IsTextFile(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) return false;
    const std::string extension = ToLowerAscii(name.substr(dot + 1));
    return extension == "zq" || extension == "zqi" || extension == "txt" || extension == "xml";
}

struct BlockBuilder {
    std::string stamp;
    std::string source;
    std::string longDescription;
    // Kept apart from the text because a first "long:" line may be empty, and the next one must
    // still start on a new line.
    bool hasLong = false;
    ContributionRecord record;
    // Zero means that no key has been read since the last separator.
    int firstLine = 0;

    void Clear() { *this = BlockBuilder{}; }
};

// An unknown key gives RecordFieldCount, which is no valid index, so callers must compare before
// using the result.
std::size_t FieldIndex(std::string_view key) {
    for (std::size_t i = 0; i < RecordFieldCount; ++i) {
        if (RecordKeys[i] == key) return i;
    }
    return RecordFieldCount;
}

}  // namespace

std::optional<std::vector<SeedEntry>> ReadSeedLibrary(const std::string& seedDirectory, std::string& error) {
    const std::filesystem::path directory(seedDirectory);
    std::string text;
    if (!platform::ReadWholeFile((directory / "contributions.txt").string(), text)) {
        error = "cannot read " + (directory / "contributions.txt").string();
        return std::nullopt;
    }
    std::vector<SeedEntry> entries;
    BlockBuilder block;
    int lineNumber = 0;
    // Returning nullopt from here lets the parser set the message and leave in one statement.
    const auto fail = [&](int line, const std::string& message) {
        error = "contributions.txt line " + std::to_string(line) + ": " + message;
        return std::nullopt;
    };
    // Closes the current block: true if it was empty or became an entry, false with error set
    // otherwise.
    const auto finish = [&]() -> bool {
        if (block.stamp.empty()) {
            if (block.firstLine == 0) return true;  // nothing since the last "=="
            error = "contributions.txt line " + std::to_string(block.firstLine) + ": a block without a stamp";
            return false;
        }
        ContributionRecord& record = block.record;
        // These fields are set when the block ends, so they replace values given under the same
        // keys. A stamp of 2024010112 gives C2024010112.000.xml and C2024010112.000.bin.
        record[FieldXmlfile] = "C" + block.stamp + ".000.xml";
        record[FieldXmlsubv] = "000";
        record[FieldHostfile] = "C" + block.stamp + ".000.bin";
        record[FieldDownload] = "0";
        record[FieldDate] = block.stamp;
        record[FieldOsx] = " ";
        // Without a "long:" line the field keeps what its own key may have set.
        if (block.hasLong) record[FieldLdescription] = Utf8ToCp1252(block.longDescription);
        SeedEntry entry{record, std::nullopt};
        if (!block.source.empty()) {
            std::string content;
            if (!platform::ReadWholeFile((directory / "files" / block.source).string(), content)) {
                error = "contributions.txt line " + std::to_string(block.firstLine) + ": missing file files/" +
                        block.source;
                return false;
            }
            entry.fileContent = IsTextFile(block.source) ? Utf8ToCp1252(WithCrLf(content)) : content;
        }
        entries.push_back(std::move(entry));
        // The reset also puts firstLine back to 0, without which the next block would report this
        // one's line.
        block.Clear();
        return true;
    };
    // The bound includes text.size(), so the text after the last newline is read too, even if
    // empty. On that last line stop is text.size() and start moves one past it, which ends the
    // loop.
    for (std::size_t start = 0; start <= text.size();) {
        std::size_t stop = text.find('\n', start);
        if (stop == std::string::npos) stop = text.size();
        std::string_view line(text.data() + start, stop - start);
        start = stop + 1;
        ++lineNumber;
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (line.empty() || line.starts_with('#')) continue;
        if (line == "==") {
            if (!finish()) return std::nullopt;
            continue;
        }
        // The first colon divides the line, so a value such as a web address may hold more of
        // them.
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) return fail(lineNumber, "expected key: value");
        const std::string_view key = line.substr(0, colon);
        std::string_view value = line.substr(colon + 1);
        // Only one space is dropped, so further indentation in a "long:" line survives.
        if (value.starts_with(' ')) value.remove_prefix(1);
        if (block.firstLine == 0) block.firstLine = lineNumber;
        if (key == "stamp") {
            // The stamp becomes part of two file names, so its form is checked before it is kept.
            if (value.size() != 10 || value.find_first_not_of("0123456789") != std::string_view::npos) {
                return fail(lineNumber, "a stamp is ten digits");
            }
            block.stamp = value;
        } else if (key == "source") {
            block.source = value;
        } else if (key == "os") {
            // Words are searched anywhere in the value: "windows, linux" sets the three tags to 1,
            // 1 and 0.
            block.record[FieldTagWindow] = value.find("windows") != std::string_view::npos ? "1" : "0";
            block.record[FieldTagLinux] = value.find("linux") != std::string_view::npos ? "1" : "0";
            block.record[FieldTagMac] = value.find("mac") != std::string_view::npos ? "1" : "0";
        } else if (key == "long") {
            // Each "long:" line is one line of the description.
            if (block.hasLong) block.longDescription += "\r\n";
            block.longDescription += value;
            block.hasLong = true;
        } else if (key == "short") {
            block.record[FieldSdescription] = Utf8ToCp1252(value);
        } else if (key == "link") {
            block.record[FieldZqpostlink] = Utf8ToCp1252(value);
        } else if (const std::size_t field = FieldIndex(key); field < RecordFieldCount) {
            block.record[field] = Utf8ToCp1252(value);
        } else {
            return fail(lineNumber, "unknown key " + std::string(key));
        }
    }
    // The last block needs no separator after it.
    if (!finish()) return std::nullopt;
    return entries;
}

std::optional<int> SeedStore(ContributionStore& store, const std::string& seedDirectory, std::string& error) {
    if (store.IsSeeded()) return 0;
    auto entries = ReadSeedLibrary(seedDirectory, error);
    if (!entries) return std::nullopt;
    int added = 0;
    for (const SeedEntry& entry : *entries) {
        const SaveOutcome saved = store.Save(entry.record);
        if (saved != SaveOutcome::Created && saved != SaveOutcome::Updated) {
            error = "cannot store sample " + entry.record[FieldXmlfile];
            return std::nullopt;
        }
        // Records that were updated don't count, so a repeated run returns only what it newly
        // added.
        if (saved == SaveOutcome::Created) ++added;
        if (entry.fileContent) {
            const AttachOutcome attached = store.Attach(entry.record[FieldHostfile], *entry.fileContent);
            if (attached != AttachOutcome::Attached && attached != AttachOutcome::AlreadyAttached) {
                error = "cannot store the file of sample " + entry.record[FieldXmlfile];
                return std::nullopt;
            }
        }
    }
    if (!store.MarkSeeded()) {
        error = "cannot mark the data directory as seeded";
        return std::nullopt;
    }
    return added;
}

}  // namespace zqc::server
