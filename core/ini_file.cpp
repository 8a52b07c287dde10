#include "core/ini_file.h"

#include "core/text.h"
#include "platform/file_replace.h"
#include "platform/input_file.h"

namespace zqc {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool IsBlankOrTab(char c) { return c == ' ' || c == '\t'; }
bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

}  // namespace

void IniFile::Clear() {
    lines_.clear();
    group_.reset();
    path_.clear();
    bound_ = false;
    utf8_ = false;
    changed_ = false;
}

// Parse starts with Clear, which drops the path and the binding, so both are set only after it.
bool IniFile::Open(const std::string& path) {
    std::string bytes;
    if (!platform::ReadWholeFile(path, bytes)) {
        Clear();
        return false;
    }
    Parse(bytes);
    path_ = path;
    bound_ = true;
    return true;
}

void IniFile::Create(const std::string& path) {
    Clear();
    path_ = path;
    bound_ = true;
}

void IniFile::Parse(std::string_view bytes) {
    Clear();
    std::string converted;
    if (bytes.starts_with(kByteOrderMark)) {
        utf8_ = true;
        // Line ends are ASCII and never part of a UTF-8 sequence, so the whole
        // rest converts at once.
        converted = Utf8ToLatin1(bytes.substr(kByteOrderMark.size()));
        // The view now points into converted, which is declared outside the block so that it
        // outlives the loop below.
        bytes = converted;
    }

    std::size_t position = 0;
    while (position < bytes.size()) {
        std::size_t end = position;
        while (end < bytes.size() && !IsLineEnd(bytes[end])) ++end;
        std::string_view text = bytes.substr(position, end - position);
        // The inner loop after this skips a whole run of CR and LF, so CR LF, a lone LF and a lone
        // CR all end a line, and empty lines are not kept.
        position = end;
        while (position < bytes.size() && IsLineEnd(bytes[position])) ++position;

        while (!text.empty() && IsBlankOrTab(text.front())) text.remove_prefix(1);
        if (text.empty()) continue;
        if (text.front() == '[') {
            text.remove_prefix(1);
            // Text after the first "]" is dropped: "[Main] x" gives "Main". Without a "]", find
            // returns npos and the whole rest is the name.
            lines_.push_back({LineKind::Group, std::string(text.substr(0, text.find(']'))), {}});
        } else if (text.front() == ';') {
            text.remove_prefix(1);
            // Only one blank goes, the one Serialize puts back, so a comment's further indentation
            // survives a rewrite.
            if (!text.empty() && text.front() == ' ') text.remove_prefix(1);
            lines_.push_back({LineKind::Comment, std::string(text), {}});
        } else {
            // The first "=" divides the line: "a = b = c" gives the name "a" and the value "b =
            // c". A line without one becomes a key with an empty value and is written back as
            // "name = ".
            const std::size_t equals = text.find('=');
            std::string_view name = text.substr(0, equals);
            while (!name.empty() && IsBlankOrTab(name.back())) name.remove_suffix(1);
            std::string_view value;
            if (equals != std::string_view::npos) {
                value = text.substr(equals + 1);
                while (!value.empty() && IsBlankOrTab(value.front())) value.remove_prefix(1);
            }
            lines_.push_back({LineKind::Key, std::string(name), std::string(value)});
        }
    }
}

void IniFile::SelectGroup(std::string_view name) { group_ = std::string(name); }

// With repeated groups the first one wins, for reads and writes alike.
std::optional<std::size_t> IniFile::FindGroup() const {
    if (!group_) return std::nullopt;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (lines_[i].kind == LineKind::Group && EqualsIgnoreAsciiCase(lines_[i].name, *group_)) return i;
    }
    return std::nullopt;
}

std::optional<std::size_t> IniFile::FindKey(std::size_t groupLine, std::string_view key) const {
    for (std::size_t i = groupLine + 1; i < lines_.size() && lines_[i].kind != LineKind::Group; ++i) {
        if (lines_[i].kind == LineKind::Key && EqualsIgnoreAsciiCase(lines_[i].name, key)) return i;
    }
    return std::nullopt;
}

// The pointer leads into lines_, so it must not be kept across a write, which may move the
// elements.
const IniFile::Line* IniFile::FindSelectedKey(std::string_view key) const {
    const auto group = FindGroup();
    if (!group) return nullptr;
    const auto line = FindKey(*group, key);
    return line ? &lines_[*line] : nullptr;
}

bool IniFile::HasKey(std::string_view key) const { return FindSelectedKey(key) != nullptr; }

std::string IniFile::ReadText(std::string_view key, std::string_view defaultValue) const {
    const Line* line = FindSelectedKey(key);
    return std::string(line ? TrimBlanksAndTabs(line->value) : defaultValue);
}

// The default stands in for a missing key only; a key whose value is no number does not fall back
// to it.
std::int32_t IniFile::ReadInteger(std::string_view key, std::int32_t defaultValue) const {
    const Line* line = FindSelectedKey(key);
    return line ? ParseLeadingInt32(line->value) : defaultValue;
}

void IniFile::WriteText(std::string_view key, std::string_view value) {
    if (!group_) return;
    std::string cleaned(value);
    for (char& c : cleaned) {
        if (IsLineEnd(c)) c = ' ';
    }
    changed_ = true;

    auto group = FindGroup();
    if (!group) {
        // The group line goes last, so the new key below lands right behind it.
        lines_.push_back({LineKind::Group, *group_, {}});
        group = lines_.size() - 1;
    }
    if (const auto line = FindKey(*group, key)) {
        lines_[*line].name = std::string(key);
        lines_[*line].value = std::move(cleaned);
        return;
    }
    // Finds the end of the group. With the lines [A], x, [B], y, a new key for A stops at index 2
    // and is inserted before [B].
    std::size_t after = *group + 1;
    while (after < lines_.size() && lines_[after].kind != LineKind::Group) ++after;
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(after),
                  Line{LineKind::Key, std::string(key), std::move(cleaned)});
}

void IniFile::WriteInteger(std::string_view key, std::int32_t value) {
    WriteText(key, std::to_string(value));
}

std::string IniFile::Serialize() const {
    std::string out;
    if (utf8_) {
        out += kByteOrderMark;
        // Parse skips this empty line when the file is read again, so repeated rewrites do not
        // pile up more of them.
        out += "\r\n";
    }
    std::string text;
    for (const Line& line : lines_) {
        switch (line.kind) {
            case LineKind::Group:
                text = "[" + line.name + "]";
                break;
            case LineKind::Comment:
                text = "; " + line.name;
                break;
            case LineKind::Key:
                text = line.name + " = " + line.value;
                break;
        }
        out += utf8_ ? Latin1ToUtf8(text) : text;
        out += "\r\n";
    }
    // A file without the mark whose first key name begins with its bytes (they
    // followed blanks) would be read back as UTF-8; a leading blank, ignored
    // when read, keeps it single-byte.
    if (!utf8_ && out.starts_with(kByteOrderMark)) out.insert(0, 1, ' ');
    return out;
}

// Content that came from Parse alone has no path, so closing it after a write returns false. The
// lines are forgotten even when the rewrite fails, so a caller cannot simply close again to retry.
bool IniFile::Close() {
    bool ok = true;
    // A preferences file may sit in a directory its user may not write in (a
    // shared program folder): rewritten in place there, rather than lost.
    if (changed_) ok = bound_ && platform::ReplaceOrRewriteFileContent(path_, Serialize());
    Clear();
    return ok;
}

}  // namespace zqc
