/*
 * Checks the wrapper that turns two platform functions, one to look a secret up and one to save
 * it, into a password store with memory as its fallback. A save that cannot reach the platform
 * stays in memory, and a load prefers what memory holds until a later save gets through. The
 * wrapper also converts between the program's single-byte text and the platform's UTF-8.
 */
#include "core/password_store.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

namespace zqc {
namespace {

using platform::SecretLookup;
using platform::SecretStoreStatus;

// A secret store on the platform's side (UTF-8 texts) that can be switched off.
struct FakeSecretStore {
    // Both functions capture this and read reachable at each call, so a test can switch the store
    // off after wrapping it; the fake must outlive the wrapper.
    SecretStoreWithMemoryFallback Wrapped() {
        return SecretStoreWithMemoryFallback(
            [this](const std::string& entry) {
                SecretLookup lookup;
                if (!reachable) return lookup;
                lookup.status = SecretStoreStatus::Ok;
                const auto found = secrets.find(entry);
                // An unknown entry leaves the secret unset with status Ok, which keeps "no
                // password" apart from "store not reachable".
                if (found != secrets.end()) lookup.secret = found->second;
                return lookup;
            },
            [this](const std::string& entry, const std::string& secret) {
                if (!reachable) return SecretStoreStatus::Unavailable;
                if (secret.empty()) {
                    secrets.erase(entry);
                } else {
                    secrets[entry] = secret;
                }
                return SecretStoreStatus::Ok;
            });
    }

    std::map<std::string, std::string> secrets;
    bool reachable = true;
};

TEST(SecretStoreWithMemoryFallback, ReachableStoreHoldsUtf8AndGivesBackTheProgramsText) {
    FakeSecretStore platform;
    auto store = platform.Wrapped();
    const std::string entry = "/home/r\xE9mi/zqc.prefs";
    // Entry and password are both converted: \xE9 becomes \xC3\xA9, and \x80, the euro sign in
    // Windows-1252, becomes \xE2\x82\xAC.
    EXPECT_EQ(store.Save(entry, "caf\xE9 \x80"), PasswordKept::InStore);
    EXPECT_EQ(platform.secrets, (std::map<std::string, std::string>{
                                    {"/home/r\xC3\xA9mi/zqc.prefs", "caf\xC3\xA9 \xE2\x82\xAC"}}));
    EXPECT_EQ(store.Load(entry), "caf\xE9 \x80");
    EXPECT_EQ(store.Load("/other/zqc.prefs"), std::nullopt);

    EXPECT_EQ(store.Save(entry, ""), PasswordKept::InStore);
    EXPECT_TRUE(platform.secrets.empty()) << "an empty password removes the entry";
}

TEST(SecretStoreWithMemoryFallback, UnreachableStoreKeepsPasswordsInMemoryForTheRun) {
    FakeSecretStore platform;
    platform.reachable = false;
    auto store = platform.Wrapped();
    EXPECT_EQ(store.Load("/a/zqc.prefs"), std::nullopt);
    EXPECT_EQ(store.Save("/a/zqc.prefs", "first"), PasswordKept::InMemoryOnly);
    EXPECT_EQ(store.Save("/b/zqc.prefs", "second"), PasswordKept::InMemoryOnly);
    EXPECT_EQ(store.Load("/a/zqc.prefs"), "first");
    EXPECT_EQ(store.Load("/b/zqc.prefs"), "second");
}

TEST(SecretStoreWithMemoryFallback, PasswordInMemoryIsNewerThanTheStoresUntilASaveReachesIt) {
    FakeSecretStore platform;
    auto store = platform.Wrapped();
    ASSERT_EQ(store.Save("/a/zqc.prefs", "old"), PasswordKept::InStore);

    platform.reachable = false;
    ASSERT_EQ(store.Save("/a/zqc.prefs", "new"), PasswordKept::InMemoryOnly);
    platform.reachable = true;
    EXPECT_EQ(store.Load("/a/zqc.prefs"), "new") << "the store still holds the older one";

    ASSERT_EQ(store.Save("/a/zqc.prefs", "newest"), PasswordKept::InStore);
    // A value that memory never had: getting it back proves that the load went to the platform.
    platform.secrets["/a/zqc.prefs"] = "changed outside";
    EXPECT_EQ(store.Load("/a/zqc.prefs"), "changed outside") << "memory is dropped once the store has it";
}

}  // namespace
}  // namespace zqc
