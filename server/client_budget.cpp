/*
 * Limits requests and bytes over a sliding minute, with one window for each address text, one for
 * each network prefix and one for everybody. Take drops expired uses, asks the three windows and
 * records the use in all of them or in none. GiveBack finds that use again by its exact time and
 * size. One mutex guards the windows throughout both calls.
 */
#include "server/client_budget.h"

#include <boost/asio/ip/address.hpp>

#include <cstdio>

namespace zqc::server {

namespace {

constexpr auto Span = std::chrono::minutes{1};

}  // namespace

std::string NetworkPrefix(std::string_view address) {
    boost::system::error_code error;
    auto parsed = boost::asio::ip::make_address(std::string(address), error);
    if (error) return std::string(address);
    // Without this step an IPv4 client on a dual-stack socket would be counted under an IPv6
    // prefix.
    if (parsed.is_v6() && parsed.to_v6().is_v4_mapped()) {
        parsed = boost::asio::ip::make_address_v4(boost::asio::ip::v4_mapped, parsed.to_v6());
    }
    char text[48];
    if (parsed.is_v4()) {
        const auto bytes = parsed.to_v4().to_bytes();
        std::snprintf(text, sizeof text, "%u.%u.%u", bytes[0], bytes[1], bytes[2]);
    } else {
        const auto bytes = parsed.to_v6().to_bytes();
        // Two bytes make one group: 0x20 and 0x01 give 2001. The longest result has 24 characters.
        std::snprintf(text, sizeof text, "%x:%x:%x:%x::/64", bytes[0] << 8 | bytes[1], bytes[2] << 8 | bytes[3],
                      bytes[4] << 8 | bytes[5], bytes[6] << 8 | bytes[7]);
    }
    return text;
}

void ClientBudgets::Window::Prune(Clock::time_point since) {
    // Uses are appended as they come, so the scan stops at the first one still inside the minute;
    // one exactly a minute old goes.
    while (!uses.empty() && uses.front().time <= since) {
        bytes -= uses.front().bytes;
        uses.pop_front();
    }
}

bool ClientBudgets::Window::Fits(const Budget& budget, std::uint64_t more) const {
    // Testing more first keeps the subtraction from wrapping. With a budget of 100 and 70 used, 30
    // fits and 31 does not.
    return uses.size() < budget.requests && more <= budget.bytes && bytes <= budget.bytes - more;
}

void ClientBudgets::Window::Add(Clock::time_point time, std::uint64_t more) {
    uses.push_back({time, more});
    bytes += more;
}

void ClientBudgets::Window::Remove(Clock::time_point time, std::uint64_t less) {
    for (auto use = uses.rbegin(); use != uses.rend(); ++use) {
        if (use->time == time && use->bytes == less) {
            bytes -= less;
            // The base of a reverse iterator lies one element further on, hence the step before
            // erasing.
            uses.erase(std::next(use).base());
            return;
        }
    }
}

ClientBudgets::ClientBudgets(BudgetLimits limits) : limits_(limits) {}

void ClientBudgets::PruneAll(Clock::time_point now) {
    // Clients quiet for a minute are forgotten now and then, so that the maps
    // hold only those of the last minute or so.
    if (now - lastPrune_ < Span && now >= lastPrune_) return;
    const auto since = now - Span;
    for (auto* map : {&addresses_, &prefixes_}) {
        for (auto entry = map->begin(); entry != map->end();) {
            entry->second.Prune(since);
            entry = entry->second.uses.empty() ? map->erase(entry) : std::next(entry);
        }
    }
    lastPrune_ = now;
}

BudgetRefusal ClientBudgets::Take(const std::string& address, std::uint64_t bytes, Clock::time_point now) {
    const std::lock_guard lock(mutex_);
    PruneAll(now);
    const auto since = now - Span;
    Window& own = addresses_[address];
    Window& network = prefixes_[NetworkPrefix(address)];
    own.Prune(since);
    network.Prune(since);
    global_.Prune(since);
    // A refused take may leave empty windows in the maps; a later PruneAll erases them.
    if (!own.Fits(limits_.address, bytes)) return BudgetRefusal::Address;
    if (!network.Fits(limits_.prefix, bytes)) return BudgetRefusal::Prefix;
    if (!network.uses.empty() && !global_.Fits(limits_.global, bytes)) return BudgetRefusal::Global;
    own.Add(now, bytes);
    network.Add(now, bytes);
    global_.Add(now, bytes);
    return BudgetRefusal::None;
}

void ClientBudgets::GiveBack(const std::string& address, std::uint64_t bytes, Clock::time_point now) {
    const std::lock_guard lock(mutex_);
    if (const auto own = addresses_.find(address); own != addresses_.end()) own->second.Remove(now, bytes);
    if (const auto network = prefixes_.find(NetworkPrefix(address)); network != prefixes_.end()) {
        network->second.Remove(now, bytes);
    }
    global_.Remove(now, bytes);
}

}  // namespace zqc::server
