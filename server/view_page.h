#pragma once
// The HTML pages the server shows in the client's web view.

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace zqc::server {

/// text with &, <, >, " and ' written as HTML character references.
std::string EscapeHtml(std::string_view text);

/// The language of a page when the request names none of ours.
inline constexpr std::string_view DefaultPageLanguage = "en";

/// What a view page says besides the file's text (Windows-1252).
struct ViewPageText {
    std::string_view language = DefaultPageLanguage;  ///< of <html lang>: "fr" or "en"
    std::string_view storedName;   ///< the stored file's name, for a title when there is no file name
    std::string_view file;         ///< the contribution's file name; empty when none is known
    std::string_view description;  ///< its short description; may be empty
};

/// A Windows-1252 page that shows content (a stored file's text) escaped, in a
/// monospaced block with a number before each line that a copy leaves out
/// (each line keeps its own line break, blank lines included); the title is
/// the file's name and the description; Zorqa source (IsSourceName) has its
/// keywords, comments, strings and numbers coloured. Built in one pass into a
/// buffer of the page's exact size, at most seven times the content's size
/// (a source text of one-digit lines; five for other texts of line breaks or
/// CRs only).
std::string BuildViewPage(const ViewPageText& page, std::string_view content);

/// True for a name whose extension is zq or zqi, in any letter case.
bool IsSourceName(std::string_view name);

/// The page language for a request's Accept-Language value: fr or en when the
/// first language named is one of them, else DefaultPageLanguage.
std::string_view PageLanguage(std::string_view acceptLanguage);

/// A short Windows-1252 page that says message.
std::string BuildMessagePage(std::string_view message);

/// Built view pages by file name, shared by the requests that show the same
/// file, and kept while the files stay as they were. Safe from several threads.
class ViewPageCache {
public:
    /// Keeps pages of at most byteLimit bytes together, dropping the least
    /// recently shown first.
    explicit ViewPageCache(std::size_t byteLimit);

    /// The page of name, building it with build (called at most once at a
    /// time, so that parallel first views of one file make one page) when no
    /// page is kept for the files' version; null when build gives null, which
    /// is not kept.
    template <typename Build>
    std::shared_ptr<const std::string> Get(std::string_view name, std::uint64_t version, Build&& build) {
        if (auto page = Find(name, version)) return page;
        const std::lock_guard building(buildMutex_);
        if (auto page = Find(name, version)) return page;
        std::shared_ptr<const std::string> page = build();
        if (page) Keep(name, version, page);
        return page;
    }

    /// Bytes of the pages kept now.
    std::size_t KeptBytes() const;

private:
    struct Entry {
        std::string name;
        std::shared_ptr<const std::string> page;
    };
    std::shared_ptr<const std::string> Find(std::string_view name, std::uint64_t version);
    void Keep(std::string_view name, std::uint64_t version, std::shared_ptr<const std::string> page);

    const std::size_t byteLimit_;
    std::mutex buildMutex_;
    mutable std::mutex mutex_;
    std::uint64_t version_ = 0;
    std::size_t bytes_ = 0;
    std::list<Entry> entries_;  // most recently shown first
    std::unordered_map<std::string, std::list<Entry>::iterator> index_;
};

}  // namespace zqc::server
