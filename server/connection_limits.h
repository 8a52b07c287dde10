#pragma once
// What the connections of one server may hold together: their slots per
// address and network, and the bytes their answers pin.

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "server/http_server.h"

namespace zqc::server {

class Session;

// The connection slots: how many each address and network holds, and the
// connections that wait for a request header, oldest first, which give their
// slot up when slots run short.
class Slots {
public:
    enum class Claim { Taken, AddressFull, PrefixFull, Full };

    struct Waiter;
    // One connection's part; touched under the table's lock only.
    struct Hold {
        std::string address;
        std::string prefix;
        bool counted = false;  ///< holds a slot
        bool waiting = false;  ///< in the wait list, at
        std::list<Waiter>::iterator at;
    };
    struct Waiter {
        Hold* hold;
        std::weak_ptr<Session> session;
    };

    explicit Slots(const HttpServerOptions& options) : options_(options) {}

    /// Takes a slot for hold's address and network; what waits for its header
    /// longest gives its slot up when that makes room (into evicted, to be
    /// closed on its own thread).
    Claim Take(Hold& hold, std::vector<std::shared_ptr<Session>>& evicted) {
        const std::lock_guard lock(mutex_);
        const std::size_t max = options_.maxConnections;
        if (Count(addresses_, hold.address) >= std::min(options_.maxConnectionsPerAddress, max)) {
            return Claim::AddressFull;
        }
        if (Count(prefixes_, hold.prefix) >= std::min(options_.maxConnectionsPerPrefix, max)) {
            return Claim::PrefixFull;
        }
        // Connections without a header may hold every slot but the reserve;
        // the newcomer is one of them until its header is in.
        const std::size_t reserve = std::min(options_.reservedConnections, max / 8);
        while ((total_ >= max || waiting_.size() + 1 > max - reserve) && !waiting_.empty()) {
            Waiter waiter = waiting_.front();
            waiting_.pop_front();
            waiter.hold->waiting = false;
            // One that is ending already gives its slot back by itself.
            if (auto session = waiter.session.lock()) {
                Release(*waiter.hold);
                evicted.push_back(std::move(session));
            }
        }
        if (total_ >= max) return Claim::Full;
        ++total_;
        ++addresses_[hold.address];
        ++prefixes_[hold.prefix];
        hold.counted = true;
        return Claim::Taken;
    }

    /// The connection ends: out of the wait list, its slot back.
    void Leave(Hold& hold) {
        const std::lock_guard lock(mutex_);
        if (hold.waiting) waiting_.erase(hold.at);
        hold.waiting = false;
        Release(hold);
    }

    /// The connection waits for a request header from now on.
    void Wait(Hold& hold, std::weak_ptr<Session> session) {
        const std::lock_guard lock(mutex_);
        if (!hold.counted || hold.waiting) return;
        hold.at = waiting_.insert(waiting_.end(), Waiter{&hold, std::move(session)});
        hold.waiting = true;
    }

    /// Its header is in: the connection keeps its slot. False when it was
    /// evicted meanwhile.
    bool StopWaiting(Hold& hold) {
        const std::lock_guard lock(mutex_);
        if (hold.waiting) waiting_.erase(hold.at);
        hold.waiting = false;
        return hold.counted;
    }

private:
    static std::size_t Count(const std::unordered_map<std::string, std::size_t>& counts, const std::string& key) {
        const auto found = counts.find(key);
        return found == counts.end() ? 0 : found->second;
    }
    void Release(Hold& hold) {
        if (!hold.counted) return;
        hold.counted = false;
        --total_;
        if (--addresses_[hold.address] == 0) addresses_.erase(hold.address);
        if (--prefixes_[hold.prefix] == 0) prefixes_.erase(hold.prefix);
    }

    const HttpServerOptions& options_;
    std::mutex mutex_;
    std::size_t total_ = 0;
    std::unordered_map<std::string, std::size_t> addresses_;
    std::unordered_map<std::string, std::size_t> prefixes_;
    std::list<Waiter> waiting_;
};

// The bytes that answers in flight hold, counted once per buffer (answers
// of one list generation share theirs), per address, per network, for all
// and for view pages; an answer that would pass a budget is refused, except
// the only one of its address or network, which always goes.
class Pins {
public:
    explicit Pins(const HttpServerOptions& options) : options_(options) {}

    bool Pin(const Slots::Hold& hold, const std::shared_ptr<const std::string>& body, bool page) {
        const std::lock_guard lock(mutex_);
        Owner& address = addresses_[hold.address];
        Owner& prefix = prefixes_[hold.prefix];
        const bool fits = address.Fits(body.get(), options_.pinnedBytesPerAddress, true) &&
                          prefix.Fits(body.get(), options_.pinnedBytesPerPrefix, true) &&
                          all_.Fits(body.get(), options_.pinnedBytes, false) &&
                          (!page || pages_.Fits(body.get(), options_.pinnedPageBytes, false));
        if (!fits) {
            if (address.counts.empty()) addresses_.erase(hold.address);
            if (prefix.counts.empty()) prefixes_.erase(hold.prefix);
            return false;
        }
        address.Add(body.get());
        prefix.Add(body.get());
        all_.Add(body.get());
        if (page) pages_.Add(body.get());
        return true;
    }

    void Unpin(const Slots::Hold& hold, const std::shared_ptr<const std::string>& body, bool page) {
        const std::lock_guard lock(mutex_);
        if (const auto address = addresses_.find(hold.address); address != addresses_.end()) {
            if (address->second.Remove(body.get())) addresses_.erase(address);
        }
        if (const auto prefix = prefixes_.find(hold.prefix); prefix != prefixes_.end()) {
            if (prefix->second.Remove(body.get())) prefixes_.erase(prefix);
        }
        all_.Remove(body.get());
        if (page) pages_.Remove(body.get());
    }

private:
    struct Owner {
        std::unordered_map<const std::string*, std::size_t> counts;
        std::uint64_t bytes = 0;
        bool Fits(const std::string* body, std::uint64_t budget, bool firstGoes) const {
            if (counts.count(body) != 0) return true;
            return (firstGoes && counts.empty()) || bytes + body->size() <= budget;
        }
        void Add(const std::string* body) {
            if (counts[body]++ == 0) bytes += body->size();
        }
        // True once it holds nothing.
        bool Remove(const std::string* body) {
            if (const auto found = counts.find(body); found != counts.end() && --found->second == 0) {
                bytes -= body->size();
                counts.erase(found);
            }
            return counts.empty();
        }
    };

    const HttpServerOptions& options_;
    std::mutex mutex_;
    std::unordered_map<std::string, Owner> addresses_;
    std::unordered_map<std::string, Owner> prefixes_;
    Owner all_;
    Owner pages_;
};

}  // namespace zqc::server
