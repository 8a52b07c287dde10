#include "platform/temporary_files.h"

#include <mutex>
#include <set>

#include "platform/file_replace.h"

namespace zqc::platform {

namespace {

struct Registry {
    std::mutex mutex;
    std::set<std::string> paths;
};

// Never destroyed: worker threads may still track or forget files while the
// process's static objects are being destroyed.
Registry& Live() {
    static Registry* registry = new Registry;
    return *registry;
}

// Destroyed at the normal end of the process, after main.
struct SweepAtExit {
    ~SweepAtExit() { RemoveLiveTemporaryFiles(); }
} sweepAtExit;

}  // namespace

void TrackTemporaryFile(const std::string& path) {
    Registry& registry = Live();
    const std::lock_guard<std::mutex> lock(registry.mutex);
    registry.paths.insert(path);
}

void ForgetTemporaryFile(const std::string& path) {
    Registry& registry = Live();
    const std::lock_guard<std::mutex> lock(registry.mutex);
    registry.paths.erase(path);
}

void RemoveLiveTemporaryFiles() {
    Registry& registry = Live();
    const std::lock_guard<std::mutex> lock(registry.mutex);
    for (const std::string& path : registry.paths) RemoveFile(path);
    registry.paths.clear();
}

}  // namespace zqc::platform
