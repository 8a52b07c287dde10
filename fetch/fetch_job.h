#pragma once
// What one fetch of a contribution's file works on, and the decisions about
// names and paths it takes without touching the network.

#include <string>
#include <string_view>

#include "core/preferences.h"
#include "fetch/download.h"
#include "platform/tcp.h"
#include "protocol/server_config.h"

namespace zqc {

/// Download keeps the file in the download directory; Copy puts its text on
/// the clipboard for the IDE's editor and keeps no file.
enum class FetchMode { Download, Copy };

/// Everything the worker needs, copied when it starts; it reads nothing else.
struct FetchJob {
    FetchMode mode = FetchMode::Download;
    ServerConfig server;
    platform::TcpTimeouts timeouts;
    DownloadLimits limits;
    std::string hostfile;   ///< the stored file's name on the server, as the record gives it
    std::string directory;  ///< the download directory (TempDir), ending with a separator
    std::string name;       ///< the name part of the record's file; empty when it has none
    std::string url;        ///< BuildFetchUrl(server, hostfile)
    std::string localPath;  ///< directory + name
};

/// The name part of a record's file: the text after its last backslash, slash
/// or colon, each control byte (below 0x20, and 0x7F) replaced by "_" so that
/// no line break or terminal escape reaches a name on disk; "." and ".." give
/// an empty name.
std::string FileNamePart(std::string_view file);

/// The extension of a path: the text after its last dot when that dot stands
/// after the last backslash and slash; empty otherwise.
std::string_view PathExtension(std::string_view path);

/// True when the extension of path is "zq", "zqi" or "txt" in any letter case.
bool IsTextFile(std::string_view path);

/// The request target of a stored file: uploadPath + hostfile, with every byte
/// that cannot stand in a request target (blank, control byte, byte above
/// 0x7E, "%", "?", "#") percent-encoded.
std::string FetchTarget(const ServerConfig& server, std::string_view hostfile);

/// "http://" + host (+ ":" + port when not 80) + FetchTarget.
std::string BuildFetchUrl(const ServerConfig& server, std::string_view hostfile);

/// The download bounds that preferences set; a value of 0 or less keeps the
/// default of DownloadLimits.
DownloadLimits DownloadLimitsOf(const Preferences& preferences);

/// The job for a record's hostfile and file, in mode, into directory.
FetchJob MakeFetchJob(FetchMode mode, const ServerConfig& server, const platform::TcpTimeouts& timeouts,
                      std::string_view hostfile, std::string_view file, std::string_view directory,
                      const DownloadLimits& limits = {});

}  // namespace zqc
