#include "server/view_page.h"

#include <cstdio>

namespace zqc::server {

namespace {

constexpr std::string_view PageStart = "<!DOCTYPE html>\n<html lang=\"";
constexpr std::string_view PageHead =
    "\">\n<head>\n<meta charset=\"windows-1252\">\n"
    "<meta http-equiv=\"X-UA-Compatible\" content=\"IE=edge\">\n<title>";
constexpr std::string_view PageStyle =
    "</title>\n<style>\n"
    "body { margin: 0; background: #ffffff; color: #000000; }\n";
// Each line is an item of a numbered list: the browser draws the numbers in
// the gray margin, they cost no byte of the page and are not copied with the
// text. Each item keeps its line's own line break, so that a copy gives every
// line, blank ones too, and the item's end tag is left out. The size follows
// the reader's default font size.
constexpr std::string_view ListStyleHead =
    "ol.code { margin: 0; padding: 0.3em 0.3em 0.3em ";
constexpr std::string_view ListStyleTail =
    "ch; background: #f2f2f2; color: #595959; font: 100%/1.35 \"Courier New\", Courier, monospace; }\n"
    "ol.code .end { display: inline-block; width: 0.1em; height: 1em; }\n"
    "ol.code li { white-space: pre; min-height: 1.35em; padding-left: 0.5em; background: #ffffff; color: #000000; }\n";
// Zorqa source: keywords, comments, strings and numbers, each colour at least
// 4.5:1 against the white of the lines.
constexpr std::string_view SourceStyle =
    "ol.code b, ol.code i, ol.code s, ol.code u { font-weight: normal; font-style: normal; text-decoration: none; }\n"
    "ol.code b { color: #00008b; font-weight: bold; }\n"
    "ol.code i { color: #006400; font-style: italic; }\n"
    "ol.code s { color: #a31515; }\n"
    "ol.code u { color: #804000; }\n";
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

// In element content "<", ">" and CR get a reference, and "&" where the next
// byte could make it the start of one; quotes stay as they are, which keeps the
// page small. next is the byte after text (0 at the end of the line).
template <typename Out>
void AddEscapedText(Out& out, std::string_view text, char next = 0) {
    std::size_t run = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::string_view reference;
        switch (text[i]) {
        case '&': {
            const char after = i + 1 < text.size() ? text[i + 1] : next;
            if (!StartsReference(after)) continue;
            reference = "&amp;";
            break;
        }
        case '<': reference = "&lt;"; break;
        case '>': reference = "&gt;"; break;
        // The parser would read a CR as a line break: a reference keeps it.
        case '\r': reference = "&#13;"; break;
        default: continue;
        }
        out.Add(text.substr(run, i - run));
        out.Add(reference);
        run = i + 1;
    }
    out.Add(text.substr(run));
}

bool IsWordStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsWordByte(char c) { return IsWordStart(c) || (c >= '0' && c <= '9'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

// The language's keywords, in lower case; the language takes them in any case.
bool IsKeyword(std::string_view word) {
    static constexpr std::string_view Keywords[] = {
        "and", "array", "break", "case", "compilercase", "compilerdefault", "compilerelse", "compilerendif",
        "compilerendselect", "compilerif", "compilerselect", "continue", "data", "datasection", "debug",
        "declare", "declaremodule", "default", "define", "dim", "disableexplicit", "else", "elseif",
        "enableexplicit", "end", "enddatasection", "enddeclaremodule", "endenumeration", "endif", "endimport",
        "endinterface", "endmacro", "endmodule", "endprocedure", "endselect", "endstructure", "endwith",
        "enumeration", "extends", "fakereturn", "for", "foreach", "forever", "global", "gosub", "goto", "if",
        "import", "includefile", "interface", "list", "macro", "map", "module", "newlist", "newmap", "next",
        "not", "or", "procedure", "procedurec", "proceduredll", "procedurereturn", "protected", "prototype",
        "read", "redim", "repeat", "restore", "return", "select", "shared", "static", "step", "structure",
        "swap", "threaded", "to", "until", "usemodule", "wend", "while", "with", "xincludefile", "xor"};
    if (word.size() > 20) return false;
    char lower[20];
    for (std::size_t k = 0; k < word.size(); ++k) {
        const char c = word[k];
        lower[k] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    const std::string_view folded(lower, word.size());
    for (std::string_view keyword : Keywords) {
        if (keyword == folded) return true;
    }
    return false;
}

template <typename Out>
void AddToken(Out& out, std::string_view tag, std::string_view text) {
    out.Add("<");
    out.Add(tag);
    out.Add(">");
    AddEscapedText(out, text, '<');
    out.Add("</");
    out.Add(tag);
    out.Add(">");
}

// One line of Zorqa source, its tokens marked: comments from ";" to the end
// of the line, strings between double quotes (~"..." with backslash escapes),
// numbers (decimal, $hex, %binary) and keywords. Strings end with their line.
template <typename Out>
void AddSourceLine(Out& out, std::string_view line) {
    std::size_t run = 0;
    for (std::size_t i = 0; i < line.size();) {
        const char c = line[i];
        const bool afterWord = i > 0 && IsWordByte(line[i - 1]);
        std::size_t end = i;
        std::string_view tag;
        if (c == ';') {
            end = line.size();
            tag = "i";
        } else if (c == '"' || (c == '~' && i + 1 < line.size() && line[i + 1] == '"')) {
            const bool escapes = c == '~';
            end = i + (escapes ? 2 : 1);
            while (end < line.size() && line[end] != '"') end += escapes && line[end] == '\\' ? 2 : 1;
            end = end < line.size() ? end + 1 : line.size();
            tag = "s";
        } else if (!afterWord && (IsDigit(c) || (c == '$' && i + 1 < line.size() && IsHexDigit(line[i + 1])) ||
                                  (c == '%' && i + 1 < line.size() && (line[i + 1] == '0' || line[i + 1] == '1')))) {
            end = i + 1;
            while (end < line.size() && (IsHexDigit(line[end]) || line[end] == '.')) ++end;
            tag = "u";
        } else if (IsWordStart(c) && !afterWord) {
            end = i + 1;
            while (end < line.size() && IsWordByte(line[end])) ++end;
            if (!IsKeyword(line.substr(i, end - i))) {
                i = end;
                continue;
            }
            tag = "b";
        } else {
            ++i;
            continue;
        }
        // A tag follows each piece: an "&" at its end starts no reference.
        AddEscapedText(out, line.substr(run, i - run), '<');
        AddToken(out, tag, line.substr(i, end - i));
        i = run = end;
    }
    AddEscapedText(out, line.substr(run));
}

template <typename Out>
void RenderViewPage(Out& out, const ViewPageText& page, std::string_view escapedTitle, std::string_view margin,
                    std::string_view content, bool source) {
    out.Add(PageStart);
    out.Add(page.language);
    out.Add(PageHead);
    out.Add(escapedTitle);
    out.Add(PageStyle);
    out.Add(ListStyleHead);
    out.Add(margin);
    out.Add(ListStyleTail);
    if (source) out.Add(SourceStyle);
    out.Add(BodyHead);
    out.Add("<ol class=\"code\">");
    // Lines end at LF, kept at the end of the line's item with the CR before
    // it. A last line without a break still counts, an empty text shows no
    // line.
    for (std::size_t start = 0; start < content.size();) {
        std::size_t stop = content.find('\n', start);
        const std::size_t next = stop == std::string_view::npos ? content.size() : stop + 1;
        if (stop == std::string_view::npos) stop = content.size();
        std::size_t textStop = stop;
        if (textStop > start && content[textStop - 1] == '\r') --textStop;
        out.Add(LineStart);
        const std::string_view line = content.substr(start, textStop - start);
        if (source) {
            AddSourceLine(out, line);
        } else {
            AddEscapedText(out, line);
        }
        // The parser would read CR LF as LF: a reference keeps the CR.
        if (textStop < stop) out.Add("&#13;");
        out.Add(content.substr(stop, next - stop));
        start = next;
    }
    // A selection of everything ends at the last place a caret can take: an
    // empty box after the last line break gives it one, so that a copy keeps
    // that line break.
    if (!content.empty() && content.back() == '\n') out.Add("<span class=\"end\"></span>");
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

std::string BuildViewPage(const ViewPageText& page, std::string_view content) {
    std::size_t lineCount = 0;
    for (std::size_t start = 0; start < content.size(); ++lineCount) {
        const std::size_t stop = content.find('\n', start);
        start = stop == std::string_view::npos ? content.size() : stop + 1;
    }
    // Room in the margin for the longest number and the list's dot.
    int digits = 1;
    for (std::size_t n = lineCount; n >= 10; n /= 10) ++digits;
    const std::string margin = std::to_string(digits + 2);
    std::string title(page.file.empty() ? page.storedName : page.file);
    if (!page.description.empty()) title += " - " + std::string(page.description);
    const std::string escapedTitle = EscapeHtml(title);
    const std::string_view shown = page.file.empty() ? page.storedName : page.file;
    const bool source = IsSourceName(shown);

    Counter counter;
    RenderViewPage(counter, page, escapedTitle, margin, content, source);
    std::string built;
    built.reserve(counter.size);
    Appender appender{built};
    RenderViewPage(appender, page, escapedTitle, margin, content, source);
    return built;
}

bool IsSourceName(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) return false;
    std::string extension;
    for (char c : name.substr(dot + 1)) extension += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    return extension == "zq" || extension == "zqi";
}

std::string_view PageLanguage(std::string_view acceptLanguage) {
    // The first language the reader's browser names, when it is one of ours.
    const std::size_t first = acceptLanguage.find_first_not_of(" \t");
    if (first == std::string_view::npos) return DefaultPageLanguage;
    const std::string_view tag = acceptLanguage.substr(first, 2);
    if (tag == "fr" || tag == "FR" || tag == "Fr") return "fr";
    if (tag == "en" || tag == "EN" || tag == "En") return "en";
    return DefaultPageLanguage;
}

std::string BuildMessagePage(std::string_view message) {
    std::string page;
    page += PageStart;
    page += DefaultPageLanguage;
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
