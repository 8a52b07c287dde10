#pragma once
// Budgets of what clients may do per minute, kept per address, per network
// prefix (/24 for IPv4, /64 for IPv6) and for all clients together, so that
// one address, one network or a crowd of addresses cannot flood the library.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <limits>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace zqc::server {

/// The network prefix of an address's text: "a.b.c" of an IPv4 address (its
/// /24), the first four groups of an IPv6 address (its /64); an IPv4 address
/// mapped into IPv6 counts as IPv4. Text that is no address is its own prefix.
std::string NetworkPrefix(std::string_view address);

/// How much a client may take within a minute.
struct Budget {
    unsigned requests = std::numeric_limits<unsigned>::max();
    std::uint64_t bytes = std::numeric_limits<std::uint64_t>::max();
};

struct BudgetLimits {
    Budget address;
    Budget prefix;
    /// All clients together; a prefix that has taken nothing within the
    /// minute is never refused by it, so that a flood from many networks
    /// cannot shut every other one out.
    Budget global;
};

/// Which budget refused a take.
enum class BudgetRefusal { None, Address, Prefix, Global };

/// Sliding one-minute budgets. Safe to use from several threads.
class ClientBudgets {
public:
    using Clock = std::chrono::system_clock;

    explicit ClientBudgets(BudgetLimits limits);

    /// Takes one request of bytes for address at now from each budget, or
    /// nothing when one of them cannot give it (which is said).
    BudgetRefusal Take(const std::string& address, std::uint64_t bytes, Clock::time_point now);

    /// Gives back a take of the same address, bytes and now, for a request that
    /// was refused after all and so costs nothing.
    void GiveBack(const std::string& address, std::uint64_t bytes, Clock::time_point now);

private:
    struct Use {
        Clock::time_point time;
        std::uint64_t bytes;
    };
    struct Window {
        std::deque<Use> uses;
        std::uint64_t bytes = 0;
        void Prune(Clock::time_point since);
        bool Fits(const Budget& budget, std::uint64_t more) const;
        void Add(Clock::time_point time, std::uint64_t more);
        void Remove(Clock::time_point time, std::uint64_t less);
    };
    void PruneAll(Clock::time_point now);

    BudgetLimits limits_;
    std::mutex mutex_;
    std::unordered_map<std::string, Window> addresses_;
    std::unordered_map<std::string, Window> prefixes_;
    Window global_;
    Clock::time_point lastPrune_{};
};

}  // namespace zqc::server
