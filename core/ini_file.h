#pragma once
// The INI-style file that holds the preferences: groups, comments and
// "name = value" lines, held in memory between opening and closing, and written
// back whole only when something was written.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zqc {

class IniFile {
public:
    /// Reads every line of the file at path, which Close writes back to. False,
    /// leaving the object empty and bound to no file, when it cannot be read.
    bool Open(const std::string& path);

    /// Starts a new empty file bound to path; nothing reaches the disk before
    /// Close, and then only when something was written.
    void Create(const std::string& path);

    /// Takes bytes as a file's content, bound to no file (Close writes nothing).
    void Parse(std::string_view bytes);

    /// Makes name (ASCII case ignored) the group of the reads and writes that
    /// follow: its first group line, or a new one added at the end on a write.
    void SelectGroup(std::string_view name);

    /// True when the selected group holds key (ASCII case ignored).
    bool HasKey(std::string_view key) const;

    /// The key's value without leading and trailing blanks and tabs; an empty
    /// value stays empty. defaultValue when the group or the key is absent.
    std::string ReadText(std::string_view key, std::string_view defaultValue) const;

    /// The decimal number at the start of the key's value, 0 when it has none;
    /// defaultValue when the group or the key is absent.
    std::int32_t ReadInteger(std::string_view key, std::int32_t defaultValue) const;

    /// Sets the key's value in place (the name takes this spelling), or adds the
    /// key after the group's last line, adding the group when missing. CR and LF
    /// in value become blanks, so that a value cannot end its line. Marks the
    /// file as changed even when the value is the same. Ignored when no group
    /// was selected.
    void WriteText(std::string_view key, std::string_view value);

    /// WriteText of value in decimal, with a leading "-" when negative.
    void WriteInteger(std::string_view key, std::int32_t value);

    /// True once anything was written since the file was opened or created.
    bool Changed() const { return changed_; }

    /// The bytes the file is written with: every held line followed by CR LF,
    /// after the UTF-8 byte-order mark and an empty line when the file began with it
    /// (and never beginning with the mark otherwise).
    std::string Serialize() const;

    /// Rewrites the bound file when something was written, replacing it whole
    /// so that a failure leaves the old file as it was (in place instead when
    /// only the file, not its directory, may be written:
    /// ReplaceOrRewriteFileContent); then forgets everything. True when nothing
    /// had to be written or the rewrite succeeded.
    bool Close();

private:
    enum class LineKind { Group, Comment, Key };
    struct Line {
        LineKind kind;
        std::string name;  ///< group name, comment text or key name
        std::string value;
    };

    void Clear();
    std::optional<std::size_t> FindGroup() const;
    /// Index of the key line in the group starting at groupLine, if any.
    std::optional<std::size_t> FindKey(std::size_t groupLine, std::string_view key) const;
    const Line* FindSelectedKey(std::string_view key) const;

    std::vector<Line> lines_;
    std::optional<std::string> group_;
    std::string path_;
    bool bound_ = false;
    bool utf8_ = false;
    bool changed_ = false;
};

}  // namespace zqc
