/*
 * Checks how an address is reduced to its network and how takes within one minute add up and are
 * undone, with the time passed in instead of read from a clock.
 */
#include "server/client_budget.h"

#include <gtest/gtest.h>

namespace zqc::server {
namespace {

TEST(NetworkPrefix, IsTheSlash24OrTheSlash64) {
    // An IPv4-mapped address falls in the IPv4 network, and text that is no address comes back
    // unchanged.
    const std::pair<const char*, const char*> cases[] = {
        {"192.0.2.7", "192.0.2"},
        {"192.0.2.250", "192.0.2"},
        {"::ffff:192.0.2.7", "192.0.2"},
        {"2001:db8:1:2:3:4:5:6", "2001:db8:1:2::/64"},
        {"2001:db8:1:2::9", "2001:db8:1:2::/64"},
        {"::1", "0:0:0:0::/64"},
        {"not an address", "not an address"},
    };
    for (const auto& [address, prefix] : cases) EXPECT_EQ(NetworkPrefix(address), prefix) << address;
}

TEST(ClientBudgets, AGivenBackTakeCostsNothing) {
    BudgetLimits limits;
    // 2 requests and 100 bytes. 60 is taken, 41 more would make 101 and is refused at no cost;
    // once the 60 is given back, its request included, takes of 100 and 0 bytes use up both
    // requests.
    limits.address = {2, 100};
    ClientBudgets budgets(limits);
    const auto now = ClientBudgets::Clock::time_point{} + std::chrono::hours{1000};
    EXPECT_EQ(budgets.Take("192.0.2.7", 60, now), BudgetRefusal::None);
    EXPECT_EQ(budgets.Take("192.0.2.7", 41, now), BudgetRefusal::Address) << "bytes";
    budgets.GiveBack("192.0.2.7", 60, now);
    EXPECT_EQ(budgets.Take("192.0.2.7", 100, now), BudgetRefusal::None);
    EXPECT_EQ(budgets.Take("192.0.2.7", 0, now), BudgetRefusal::None);
    EXPECT_EQ(budgets.Take("192.0.2.7", 0, now), BudgetRefusal::Address) << "requests";
    EXPECT_EQ(budgets.Take("192.0.2.7", 0, now + std::chrono::seconds{61}), BudgetRefusal::None);
}

}  // namespace
}  // namespace zqc::server
