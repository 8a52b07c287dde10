// The password store with no Secret Service to reach: the session bus address
// names no socket and there is no display to start a bus from.

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/secret_store.h"

namespace zqc::platform {
namespace {

class NoSecretService : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // CTest sets the bus address too; setting both here keeps the test true
        // when it is run by hand or inside a desktop session.
        setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus", 1);
        setenv("DISPLAY", "", 1);
    }
};

TEST_F(NoSecretService, LoadIsUnavailableAndReadsNothing) {
    const SecretLookup lookup = LoadSecret("/home/user/zqc/zqc.prefs");
    EXPECT_EQ(lookup.status, SecretStoreStatus::Unavailable);
    EXPECT_EQ(lookup.secret, std::nullopt);
}

TEST_F(NoSecretService, SaveAndClearAreUnavailable) {
    EXPECT_EQ(SaveSecret("/home/user/zqc/zqc.prefs", "secret"), SecretStoreStatus::Unavailable);
    EXPECT_EQ(SaveSecret("/home/user/zqc/zqc.prefs", ""), SecretStoreStatus::Unavailable);
}

TEST_F(NoSecretService, EveryCallFailsAgainWithoutHarm) {
    // A failed connection must not be kept as if it were a working one.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(LoadSecret("/a/zqc.prefs").status, SecretStoreStatus::Unavailable);
        EXPECT_EQ(SaveSecret("/a/zqc.prefs", "x"), SecretStoreStatus::Unavailable);
    }
}

}  // namespace
}  // namespace zqc::platform
