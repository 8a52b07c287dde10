#include "server/view_page.h"

#include <cstdio>

namespace zqc::server {

namespace {

constexpr std::string_view PageHead =
    "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"windows-1252\">\n<title>";
constexpr std::string_view PageStyle =
    "</title>\n<style>\n"
    "body { margin: 0; background: #fff; }\n"
    "pre.code { margin: 0; padding: 4px; font: 13px/1.35 \"Courier New\", Courier, monospace; }\n"
    ".number { color: #888; background: #f2f2f2; padding-right: 6px; margin-right: 6px;"
    " user-select: none; -webkit-user-select: none; }\n"
    "</style>\n</head>\n<body>\n";
constexpr std::string_view PageTail = "</body>\n</html>\n";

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
    // Lines end at LF; a CR before it belongs to the line break. A last line
    // without a break still counts, an empty text shows no line.
    std::size_t lineCount = 0;
    for (std::size_t start = 0; start < content.size(); ++lineCount) {
        const std::size_t stop = content.find('\n', start);
        start = stop == std::string_view::npos ? content.size() : stop + 1;
    }
    int width = 1;
    for (std::size_t n = lineCount; n >= 10; n /= 10) ++width;

    std::string page;
    page.reserve(content.size() + content.size() / 4 + lineCount * 40 + 512);
    page += PageHead;
    page += EscapeHtml(title);
    page += PageStyle;
    page += "<pre class=\"code\">";
    std::size_t number = 0;
    for (std::size_t start = 0; start < content.size();) {
        std::size_t stop = content.find('\n', start);
        const std::size_t next = stop == std::string_view::npos ? content.size() : stop + 1;
        if (stop == std::string_view::npos) stop = content.size();
        if (stop > start && content[stop - 1] == '\r') --stop;
        char label[32];
        std::snprintf(label, sizeof label, "%*zu", width, ++number);
        page += "<span class=\"number\">";
        page += label;
        page += "</span>";
        page += EscapeHtml(content.substr(start, stop - start));
        page += '\n';
        start = next;
    }
    page += "</pre>\n";
    page += PageTail;
    return page;
}

std::string BuildMessagePage(std::string_view message) {
    std::string page;
    page += PageHead;
    page += EscapeHtml(message);
    page += PageStyle;
    page += "<p>";
    page += EscapeHtml(message);
    page += "</p>\n";
    page += PageTail;
    return page;
}

}  // namespace zqc::server
