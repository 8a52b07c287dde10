/*
 * Turns a contribution record's strings into what one download needs, by string work alone.
 * MakeFetchJob is where the parts meet: the record's file is reduced to a bare name for the local
 * disk, while hostfile is percent-encoded behind the upload path for the server. The two names
 * stay separate, so what the record calls the file has no effect on what is requested.
 */
#include "fetch/fetch_job.h"

#include "core/text.h"

namespace zqc {

std::string FileNamePart(std::string_view file) {
    const std::size_t last = file.find_last_of("\\/:");
    // "C:\temp\x.zq" has its last separator at index 7 and gives "x.zq". A file that ends in a
    // separator gives an empty name, which DownloadFile answers with BadTarget.
    const std::string_view name = last == std::string_view::npos ? file : file.substr(last + 1);
    // "." and ".." would name the download directory or its parent.
    if (name == "." || name == "..") return {};
    std::string kept(name);
    for (char& c : kept) {
        // Without the cast, a byte above 0x7F would be negative where char is signed and would be
        // replaced too.
        if (static_cast<unsigned char>(c) < 0x20 || c == '\x7F') c = '_';
    }
    return kept;
}

std::string_view PathExtension(std::string_view path) {
    const std::size_t dot = path.rfind('.');
    if (dot == std::string_view::npos) return {};
    const std::size_t separator = path.find_last_of("\\/");
    // In "dir.v1/readme" the dot at 3 stands before the slash at 6, so it belongs to a directory
    // and there is no extension.
    if (separator != std::string_view::npos && separator > dot) return {};
    return path.substr(dot + 1);
}

bool IsTextFile(std::string_view path) {
    const std::string_view extension = PathExtension(path);
    return EqualsIgnoreAsciiCase(extension, "zq") || EqualsIgnoreAsciiCase(extension, "zqi") ||
           EqualsIgnoreAsciiCase(extension, "txt");
}

std::string FetchTarget(const ServerConfig& server, std::string_view hostfile) {
    static constexpr char Hex[] = "0123456789ABCDEF";
    // uploadPath goes in as it is; only hostfile is encoded.
    std::string target = server.uploadPath;
    target.reserve(target.size() + hostfile.size());
    for (const char c : hostfile) {
        const auto byte = static_cast<unsigned char>(c);
        // A blank or a line break would end the request line and let the rest
        // pass for header lines; "?" and "#" would cut the name at the server.
        if (byte <= 0x20 || byte > 0x7E || c == '%' || c == '?' || c == '#') {
            // Byte 0xE9 becomes "%E9". A "%" is encoded as well, so a stored name holding "%20" is
            // sent as "%2520" and decodes to itself.
            target += '%';
            target += Hex[byte >> 4];
            target += Hex[byte & 0x0F];
        } else {
            target += c;
        }
    }
    return target;
}

std::string BuildFetchUrl(const ServerConfig& server, std::string_view hostfile) {
    return "http://" + HostHeaderValue(server) + FetchTarget(server, hostfile);
}

DownloadLimits DownloadLimitsOf(const Preferences& preferences) {
    DownloadLimits limits;
    // The test for a positive value comes before the cast, which would turn a negative limit into
    // a huge one.
    if (preferences.DownloadLimit > 0) limits.maxBytes = static_cast<std::uint64_t>(preferences.DownloadLimit);
    if (preferences.DownloadSeconds > 0) limits.total = std::chrono::seconds(preferences.DownloadSeconds);
    return limits;
}

FetchJob MakeFetchJob(FetchMode mode, const ServerConfig& server, const platform::TcpTimeouts& timeouts,
                      std::string_view hostfile, std::string_view file, std::string_view directory,
                      const DownloadLimits& limits) {
    FetchJob job;
    job.limits = limits;
    job.mode = mode;
    job.server = server;
    job.timeouts = timeouts;
    job.hostfile = std::string(hostfile);
    job.directory = std::string(directory);
    job.name = FileNamePart(file);
    job.url = BuildFetchUrl(server, hostfile);
    // No separator is put between them, so directory has to end with one.
    job.localPath = job.directory + job.name;
    return job;
}

}  // namespace zqc
