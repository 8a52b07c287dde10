/*
 * Keeps a request body as one contiguous view beside a shared owner that frees its bytes, whether
 * heap string or file mapping, and makes the nameless files such mappings can be taken from.
 */
#include "server/request_body.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <new>

namespace zqc::server {

RequestBody::RequestBody(std::string text) {
    // The string moves to the heap before the view is taken, since moving a short string also
    // moves its characters.
    auto owned = std::make_shared<const std::string>(std::move(text));
    view_ = *owned;
    owner_ = std::move(owned);
}

RequestBody RequestBody::MapFile(int fd, std::uint64_t size) {
    RequestBody body;
    // mmap refuses a length of zero, so an empty body returns early, with errno untouched.
    if (size == 0) return body;
    if (size > SIZE_MAX) {
        errno = EFBIG;
        return body;
    }
    void* address = mmap(nullptr, static_cast<std::size_t>(size), PROT_READ, MAP_PRIVATE, fd, 0);
    if (address == MAP_FAILED) return body;
    const auto length = static_cast<std::size_t>(size);
    try {
        body.owner_ = std::shared_ptr<const void>(address, [length](const void* mapped) {
            munmap(const_cast<void*>(mapped), length);
        });
    } catch (const std::bad_alloc&) {
        munmap(address, length);
        throw;
    }
    body.view_ = std::string_view(static_cast<const char*>(address), length);
    return body;
}

int OpenSpoolFile(const std::string& directory) {
    // An unnamed file where the system has them; else a named one, unlinked at once.
    int fd = open(directory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    // These three errors are taken to mean that O_TMPFILE is unsupported here; others, such as a
    // missing directory, return -1 without a second try.
    if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) return fd;
    std::string pattern = directory + "/.body-XXXXXX";
    fd = mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) return -1;
    unlink(pattern.c_str());
    return fd;
}

}  // namespace zqc::server
