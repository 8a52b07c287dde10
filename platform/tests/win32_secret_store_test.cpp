// The secret store against the real Credential Manager (Wine has one).

#include <windows.h>
#include <wincred.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/secret_store.h"

namespace zqc::platform {
namespace {

// Entries of this run only, removed at the end of each test.
class Win32SecretStore : public ::testing::Test {
protected:
    // Records each entry so that TearDown can clear it. The process id keeps concurrent runs
    // apart: in process 1234, "zqc.prefs" becomes C:\zqc-test-1234\zqc.prefs. Tests in one process
    // that use the same name share an entry and rely on the earlier TearDown.
    std::string Entry(const std::string& name) {
        const std::string entry = "C:\\zqc-test-" + std::to_string(::GetCurrentProcessId()) + "\\" + name;
        used_.push_back(entry);
        return entry;
    }
    void TearDown() override {
        // An empty secret clears the entry. This also runs after a failed ASSERT, and for entries
        // the test has already cleared or never stored.
        for (const std::string& entry : used_) SaveSecret(entry, "");
    }

private:
    std::vector<std::string> used_;
};

SecretLookup Found(const std::string& secret) { return {SecretStoreStatus::Ok, secret}; }

void ExpectLookup(const SecretLookup& actual, const SecretLookup& expected) {
    EXPECT_EQ(actual.status, expected.status);
    EXPECT_EQ(actual.secret, expected.secret);
}

TEST_F(Win32SecretStore, StoresReadsBackReplacesAndClears) {
    const std::string entry = Entry("zqc.prefs");
    // An absent entry is a successful lookup without a value; Unavailable is kept for requests the
    // store refuses.
    ExpectLookup(LoadSecret(entry), {SecretStoreStatus::Ok, std::nullopt});
    ASSERT_EQ(SaveSecret(entry, "first"), SecretStoreStatus::Ok);
    ExpectLookup(LoadSecret(entry), Found("first"));
    ASSERT_EQ(SaveSecret(entry, "second"), SecretStoreStatus::Ok);
    ExpectLookup(LoadSecret(entry), Found("second"));

    ASSERT_EQ(SaveSecret(entry, ""), SecretStoreStatus::Ok);
    ExpectLookup(LoadSecret(entry), {SecretStoreStatus::Ok, std::nullopt});
    EXPECT_EQ(SaveSecret(entry, ""), SecretStoreStatus::Ok) << "clearing what is not there";
}

TEST_F(Win32SecretStore, KeepsTheStoredFormThatOtherVersionsRead) {
    // "é" and "€" as UTF-8, in the entry and in the secret.
    const std::string entry = Entry("caf\xC3\xA9.prefs");
    // The secret is 10 characters but 13 bytes in UTF-8; stored as UTF-16 it would take 20, so the
    // blob comparison below tells the two forms apart.
    const std::string secret = "p\xE2\x82\xAC ss w\xC3\xB6rd";
    ASSERT_EQ(SaveSecret(entry, secret), SecretStoreStatus::Ok);

    // The target name is spelled out here instead of being asked of the store, so a changed prefix
    // or a wrong conversion of the entry makes CredReadW fail.
    const std::wstring target = L"zqc:C:\\zqc-test-" + std::to_wstring(::GetCurrentProcessId()) + L"\\caf\u00E9.prefs";
    PCREDENTIALW credential = nullptr;
    // Must be an ASSERT: on failure there is no credential for the following lines to dereference.
    ASSERT_TRUE(::CredReadW(target.c_str(), CRED_TYPE_GENERIC, 0, &credential)) << ::GetLastError();
    EXPECT_EQ(credential->Persist, static_cast<DWORD>(CRED_PERSIST_LOCAL_MACHINE));
    // The blob is counted, not zero-terminated, so its length has to come from CredentialBlobSize.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(credential->CredentialBlob), credential->CredentialBlobSize),
              secret);
    ::CredFree(credential);
    ExpectLookup(LoadSecret(entry), Found(secret));
}

TEST_F(Win32SecretStore, KeepsEntriesApart) {
    // Both entries end in the same file name; only the directory tells them apart, so the whole
    // path has to serve as the key.
    const std::string first = Entry("one\\zqc.prefs");
    const std::string second = Entry("two\\zqc.prefs");
    ASSERT_EQ(SaveSecret(first, "for one"), SecretStoreStatus::Ok);
    ASSERT_EQ(SaveSecret(second, "for two"), SecretStoreStatus::Ok);
    ExpectLookup(LoadSecret(first), Found("for one"));
    ExpectLookup(LoadSecret(second), Found("for two"));
    ASSERT_EQ(SaveSecret(first, ""), SecretStoreStatus::Ok);
    ExpectLookup(LoadSecret(first), {SecretStoreStatus::Ok, std::nullopt});
    ExpectLookup(LoadSecret(second), Found("for two"));
}

TEST_F(Win32SecretStore, RefusesWhatCannotBeStoredFaithfully) {
    const std::string entry = Entry("zqc.prefs");
    ASSERT_EQ(SaveSecret(entry, "kept"), SecretStoreStatus::Ok);
    struct Case {
        const char* label;
        std::string entry;
        std::string secret;
    };
    // The explicit lengths 2 and 3 keep the embedded zero bytes, which a plain literal would lose.
    // Each case differs from a valid request in one respect.
    const Case cases[] = {
        {"entry not UTF-8", entry + "\xE9", "new"},
        // Cut at the zero byte, the entry would be the stored one.
        {"zero byte in entry", entry + std::string("\0x", 2), "new"},
        {"empty entry", "", "new"},
        {"secret not UTF-8", entry, "n\xE9w"},
        {"zero byte in secret", entry, std::string("n\0w", 3)},
        {"secret beyond the store's limit", entry, std::string(CRED_MAX_CREDENTIAL_BLOB_SIZE + 1, 's')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(SaveSecret(c.entry, c.secret), SecretStoreStatus::Unavailable);
        // A refusal must also leave the earlier secret in place, neither overwritten nor cleared.
        ExpectLookup(LoadSecret(entry), Found("kept"));
    }
    // Clearing is held to the same rule: an entry cut at its zero byte would delete the stored
    // "kept".
    EXPECT_EQ(SaveSecret(entry + std::string("\0x", 2), ""), SecretStoreStatus::Unavailable);
    ExpectLookup(LoadSecret(entry + std::string("\0x", 2)), {SecretStoreStatus::Unavailable, std::nullopt});
    ExpectLookup(LoadSecret(entry + "\xE9"), {SecretStoreStatus::Unavailable, std::nullopt});
    ExpectLookup(LoadSecret(entry), Found("kept"));
    // The exact limit is accepted, while one byte more was refused above.
    const std::string largest(CRED_MAX_CREDENTIAL_BLOB_SIZE, 's');
    ASSERT_EQ(SaveSecret(entry, largest), SecretStoreStatus::Ok);
    ExpectLookup(LoadSecret(entry), Found(largest));
}

}  // namespace
}  // namespace zqc::platform
