#include "server/view_page.h"

#include <cstdio>

namespace zqc::server {

namespace {

constexpr std::string_view PageHead =
    "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"windows-1252\">\n"
    "<meta http-equiv=\"X-UA-Compatible\" content=\"IE=edge\">\n<title>";
constexpr std::string_view PageStyle =
    "</title>\n<style>\n"
    "body { margin: 0; background: #fff; }\n";
// Each line is an item of a numbered list: the browser draws the numbers in
// the gray margin, they cost no byte of the page and are not copied with the
// text. The items' end tags and the file's own line breaks are left out.
constexpr std::string_view ListStyleHead =
    "ol.code { margin: 0; padding: 4px 4px 4px ";
constexpr std::string_view ListStyleTail =
    "ch; background: #f2f2f2; color: #888; font: 13px/1.35 \"Courier New\", Courier, monospace; }\n"
    "ol.code li { white-space: pre; min-height: 1.35em; padding-left: 6px; background: #fff; color: #000; }\n";
constexpr std::string_view BodyHead = "</style>\n</head>\n<body>\n";
constexpr std::string_view PageTail = "</body>\n</html>\n";
constexpr std::string_view LineStart = "<li>";

// Counts the bytes that Appender would write, so that the page is built into
// a buffer of its exact size.
struct Counter {
    std::size_t size = 0;
    void Add(std::string_view text) { size += text.size(); }
};

struct Appender {
    std::string& page;
    void Add(std::string_view text) { page.append(text); }
};

bool StartsReference(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '#';
}

// In element content "<" and ">" get a reference, and "&" where the next byte
// could make it the start of one; quotes stay as they are, which keeps the
// page small.
template <typename Out>
void AddEscapedText(Out& out, std::string_view text) {
    std::size_t run = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::string_view reference;
        switch (text[i]) {
        case '&':
            if (i + 1 < text.size() && !StartsReference(text[i + 1])) continue;
            reference = "&amp;";
            break;
        case '<': reference = "&lt;"; break;
        case '>': reference = "&gt;"; break;
        default: continue;
        }
        out.Add(text.substr(run, i - run));
        out.Add(reference);
        run = i + 1;
    }
    out.Add(text.substr(run));
}

template <typename Out>
void RenderViewPage(Out& out, std::string_view escapedTitle, std::string_view margin, std::string_view content) {
    out.Add(PageHead);
    out.Add(escapedTitle);
    out.Add(PageStyle);
    out.Add(ListStyleHead);
    out.Add(margin);
    out.Add(ListStyleTail);
    out.Add(BodyHead);
    out.Add("<ol class=\"code\">");
    // Lines end at LF; a CR before it belongs to the line break. A last line
    // without a break still counts, an empty text shows no line.
    for (std::size_t start = 0; start < content.size();) {
        std::size_t stop = content.find('\n', start);
        const std::size_t next = stop == std::string_view::npos ? content.size() : stop + 1;
        if (stop == std::string_view::npos) stop = content.size();
        if (stop > start && content[stop - 1] == '\r') --stop;
        out.Add(LineStart);
        AddEscapedText(out, content.substr(start, stop - start));
        start = next;
    }
    out.Add("</ol>\n");
    out.Add(PageTail);
}

}  // namespace

std::string EscapeHtml(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size() + text.size() / 8);
    for (const char c : text) {
        switch (c) {
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        case '"': escaped += "&quot;"; break;
        case '\'': escaped += "&#39;"; break;
        default: escaped += c; break;
        }
    }
    return escaped;
}

std::string BuildViewPage(std::string_view title, std::string_view content) {
    std::size_t lineCount = 0;
    for (std::size_t start = 0; start < content.size(); ++lineCount) {
        const std::size_t stop = content.find('\n', start);
        start = stop == std::string_view::npos ? content.size() : stop + 1;
    }
    // Room in the margin for the longest number and the list's dot.
    int digits = 1;
    for (std::size_t n = lineCount; n >= 10; n /= 10) ++digits;
    const std::string margin = std::to_string(digits + 2);
    const std::string escapedTitle = EscapeHtml(title);

    Counter counter;
    RenderViewPage(counter, escapedTitle, margin, content);
    std::string page;
    page.reserve(counter.size);
    Appender appender{page};
    RenderViewPage(appender, escapedTitle, margin, content);
    return page;
}

std::string BuildMessagePage(std::string_view message) {
    std::string page;
    page += PageHead;
    page += EscapeHtml(message);
    page += PageStyle;
    page += BodyHead;
    page += "<p>";
    page += EscapeHtml(message);
    page += "</p>\n";
    page += PageTail;
    return page;
}

ViewPageCache::ViewPageCache(std::size_t byteLimit) : byteLimit_(byteLimit) {}

std::size_t ViewPageCache::KeptBytes() const {
    const std::lock_guard lock(mutex_);
    return bytes_;
}

std::shared_ptr<const std::string> ViewPageCache::Find(std::string_view name, std::uint64_t version) {
    const std::lock_guard lock(mutex_);
    if (version > version_) {
        // A file was stored or removed since: every page may be out of date.
        entries_.clear();
        index_.clear();
        bytes_ = 0;
        version_ = version;
        return nullptr;
    }
    if (version < version_) return nullptr;  // read before the latest change
    const auto found = index_.find(std::string(name));
    if (found == index_.end()) return nullptr;
    entries_.splice(entries_.begin(), entries_, found->second);
    return found->second->page;
}

void ViewPageCache::Keep(std::string_view name, std::uint64_t version, std::shared_ptr<const std::string> page) {
    const std::lock_guard lock(mutex_);
    if (version != version_ || page->size() > byteLimit_ || index_.count(std::string(name)) != 0) return;
    entries_.push_front({std::string(name), page});
    index_.emplace(entries_.front().name, entries_.begin());
    bytes_ += page->size();
    while (bytes_ > byteLimit_) {
        bytes_ -= entries_.back().page->size();
        index_.erase(entries_.back().name);
        entries_.pop_back();
    }
}

}  // namespace zqc::server
