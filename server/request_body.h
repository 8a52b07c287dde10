#pragma once
// The body of a request as the endpoints read it: bytes held in memory, or a
// spool file in the data directory mapped read-only once it is complete.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace zqc::server {

/// A read-only, contiguous body; copies share the same bytes.
class RequestBody {
public:
    RequestBody() = default;
    /// A body held in memory.
    RequestBody(std::string text);
    RequestBody(const char* text) : RequestBody(std::string(text)) {}

    /// The bytes of the spool file fd (size bytes), mapped read-only; the
    /// mapping ends with the last copy. Empty with errno set when the map fails.
    static RequestBody MapFile(int fd, std::uint64_t size);

    std::string_view View() const { return view_; }
    operator std::string_view() const { return view_; }
    std::size_t size() const { return view_.size(); }
    bool empty() const { return view_.empty(); }

private:
    std::shared_ptr<const void> owner_;
    std::string_view view_;
};

/// A file in directory for one body, gone from the directory as soon as it is
/// made (so a crash leaves nothing) and readable and writable by the owner
/// only. -1 with errno set when it cannot be made.
int OpenSpoolFile(const std::string& directory);

}  // namespace zqc::server
