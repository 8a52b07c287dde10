// The password store against a real Secret Service. Without one the tests skip,
// unless ZQC_REQUIRE_SECRET_SERVICE=1 says that one must be there
// (scripts/with-keyring.sh starts a private one and sets it).

#include "platform/secret_store.h"

#include <gtest/gtest.h>
#include <libsecret/secret.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zqc::platform {
namespace {

// Only the exact value "1" counts; an unset variable, an empty one, "0" or "true" all give false.
bool EnvironmentSays(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && std::string_view(value) == "1";
}

// The form in which entries are kept: programs of another version must find
// them again, so the test reads them back independently of the store's code.
const SecretSchema kStoredForm = {
    "org.zorqa.zqc.Password",
    SECRET_SCHEMA_NONE,
    {{"path", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
    0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
};

// Matches for one entry, split by whether the item was locked when the search found it.
struct StoredItems {
    int unlocked = 0;
    int locked = 0;
};

// Asks libsecret directly, so that the store's own lookup cannot hide a duplicate.
// SECRET_SEARCH_ALL returns every match instead of the first, and without the unlock flag locked
// items stay locked. A failed search is recorded as a test failure and gives zero for both counts.
StoredItems CountStoredItems(const std::string& entry) {
    GHashTable* attributes = g_hash_table_new(g_str_hash, g_str_equal);
    // The table has no destroy functions, so it only borrows both strings and the casts are
    // harmless. The entry has to outlive the search.
    g_hash_table_insert(attributes, const_cast<char*>("path"), const_cast<char*>(entry.c_str()));
    GError* error = nullptr;
    GList* items = secret_service_search_sync(nullptr, &kStoredForm, attributes, SECRET_SEARCH_ALL, nullptr,
                                              &error);
    g_hash_table_unref(attributes);
    StoredItems count;
    if (error != nullptr) {
        ADD_FAILURE() << "search failed: " << error->message;
        g_error_free(error);
        return count;
    }
    for (GList* node = items; node != nullptr; node = node->next) {
        ++(secret_item_get_locked(SECRET_ITEM(node->data)) ? count.locked : count.unlocked);
    }
    g_list_free_full(items, g_object_unref);
    return count;
}

// Fixture that gives each test entries of its own in a store shared with other processes. Entries
// pass through Track, and TearDown clears those it noted, so a test that ends early on a failed
// assertion still cleans up.
class SecretStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A lookup of an entry that was never stored tells the two cases apart: a working service
        // answers that nothing is there, a missing one gives Unavailable. Failing or skipping here
        // keeps the test body from running.
        if (LoadSecret(Entry("probe")).status == SecretStoreStatus::Unavailable) {
            if (EnvironmentSays("ZQC_REQUIRE_SECRET_SERVICE")) {
                FAIL() << "no Secret Service, although ZQC_REQUIRE_SECRET_SERVICE=1";
            }
            GTEST_SKIP() << "no Secret Service (run under scripts/with-keyring.sh)";
        }
    }

    void TearDown() override {
        // An empty secret clears an entry, and clearing an absent one is allowed, so it does not
        // matter what the test left. The result is ignored, since this also runs after a skip,
        // when no service answers.
        for (const auto& entry : used_) SaveSecret(entry, "");
    }

    /// An absolute path of a preferences file that no other test process uses.
    std::string Entry(const std::string& name) {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process number keeps parallel runs apart and the test's name keeps tests apart. For
        // process 4242 and name "a", EmptySecretClearsTheEntry gets
        // /tmp/zqc-secret-test/4242/EmptySecretClearsTheEntry/a/zqc.prefs. The path serves only as
        // a key; no such file is made.
        return Track("/tmp/zqc-secret-test/" + std::to_string(getpid()) + "/" + test->name() + "/" + name +
                     "/zqc.prefs");
    }

    /// entry, cleared again when the test ends.
    std::string Track(std::string entry) {
        used_.push_back(entry);
        return entry;
    }

    // Demands the status Ok even when nothing is stored. An empty optional thus means an absent
    // entry and cannot hide a service that failed.
    static std::optional<std::string> Read(const std::string& entry) {
        const SecretLookup lookup = LoadSecret(entry);
        EXPECT_EQ(lookup.status, SecretStoreStatus::Ok) << entry;
        return lookup.secret;
    }

private:
    std::vector<std::string> used_;
};

TEST_F(SecretStoreTest, StoresReadsBackAndReplaces) {
    const std::string entry = Entry("a");
    EXPECT_EQ(Read(entry), std::nullopt) << "nothing stored yet";

    ASSERT_EQ(SaveSecret(entry, "first secret"), SecretStoreStatus::Ok);
    EXPECT_EQ(Read(entry), "first secret");

    ASSERT_EQ(SaveSecret(entry, "second"), SecretStoreStatus::Ok);
    EXPECT_EQ(Read(entry), "second");
    // Reading alone would not show a second item under the same path, so the items are counted.
    EXPECT_EQ(CountStoredItems(entry).unlocked, 1) << "a replacement leaves one entry, not two";
}

TEST_F(SecretStoreTest, EmptySecretClearsTheEntry) {
    const std::string entry = Entry("a");
    ASSERT_EQ(SaveSecret(entry, "to be cleared"), SecretStoreStatus::Ok);
    ASSERT_EQ(SaveSecret(entry, ""), SecretStoreStatus::Ok);
    EXPECT_EQ(Read(entry), std::nullopt);
    // The count confirms that the item is gone, and not merely stored with an empty secret.
    EXPECT_EQ(CountStoredItems(entry).unlocked, 0);

    EXPECT_EQ(SaveSecret(entry, ""), SecretStoreStatus::Ok) << "clearing an absent entry is no failure";
}

TEST_F(SecretStoreTest, KeepsEntriesApart) {
    const std::string first = Entry("dir");
    // A path that extends the first one must still be an entry of its own.
    const std::string second = Track(first + "2");
    ASSERT_EQ(SaveSecret(first, "one"), SecretStoreStatus::Ok);
    ASSERT_EQ(SaveSecret(second, "two"), SecretStoreStatus::Ok);
    EXPECT_EQ(Read(first), "one");
    EXPECT_EQ(Read(second), "two");

    ASSERT_EQ(SaveSecret(first, "one again"), SecretStoreStatus::Ok);
    EXPECT_EQ(Read(second), "two");

    // Clearing is the riskiest step for the neighbour, since a match that is too wide would delete
    // both.
    ASSERT_EQ(SaveSecret(first, ""), SecretStoreStatus::Ok);
    EXPECT_EQ(Read(first), std::nullopt);
    EXPECT_EQ(Read(second), "two");
}

TEST_F(SecretStoreTest, KeepsEveryCharacterOfTheSecretAndTheEntry) {
    const std::string entry = Entry("Cat\xC3\xA9gorie d'\xC3\xA9t\xC3\xA9");
    // The outer spaces would reveal trimming, the equals sign a split into key and value, and the
    // two-byte and three-byte characters a conversion to a narrower character set.
    const std::string secret = " mot de passe = \xC3\xA9t\xC3\xA9 \xE2\x82\xAC ";
    ASSERT_EQ(SaveSecret(entry, secret), SecretStoreStatus::Ok);
    EXPECT_EQ(Read(entry), secret);
}

TEST_F(SecretStoreTest, KeepsTheStoredFormThatOtherVersionsRead) {
    const std::string entry = Entry("a");
    ASSERT_EQ(SaveSecret(entry, "readable elsewhere"), SecretStoreStatus::Ok);

    GError* error = nullptr;
    gchar* stored =
        secret_password_lookup_sync(&kStoredForm, nullptr, &error, "path", entry.c_str(), nullptr);
    // The message is evaluated only when the assertion fails, that is when error is not null.
    ASSERT_EQ(error, nullptr) << error->message;
    // The lookup returns null without an error when it finds no match, so this check is needed
    // beside the one on error.
    ASSERT_NE(stored, nullptr);
    EXPECT_STREQ(stored, "readable elsewhere");
    secret_password_free(stored);
}

TEST_F(SecretStoreTest, RefusesTextThatIsNotUtf8) {
    const std::string entry = Entry("a");
    ASSERT_EQ(SaveSecret(entry, "kept"), SecretStoreStatus::Ok);

    // The byte E9 announces a three-byte UTF-8 sequence, but the letter g follows, so the text is
    // invalid.
    EXPECT_EQ(SaveSecret(entry, "Cat\xE9gorie"), SecretStoreStatus::Unavailable);
    // The text is valid UTF-8, but a C string would end at the zero byte and store only "nul". It
    // must be refused rather than stored short.
    EXPECT_EQ(SaveSecret(entry, std::string("nul\0inside", 10)), SecretStoreStatus::Unavailable);
    EXPECT_EQ(Read(entry), "kept") << "a refused secret writes nothing";

    // Not tracked for clearing, because the store must refuse this entry and so keeps nothing
    // under it.
    const std::string latin1Entry = "/tmp/zqc-secret-test/Cat\xE9gorie/zqc.prefs";
    EXPECT_EQ(SaveSecret(latin1Entry, "x"), SecretStoreStatus::Unavailable);
    EXPECT_EQ(LoadSecret(latin1Entry).status, SecretStoreStatus::Unavailable);
}

// A Secret Service call that the test itself makes on the session bus.
GVariant* CallSecrets(const char* object, const char* interface, const char* method, GVariant* arguments,
                      const char* replyType) {
    // Returns a reply that the caller must unref, or null after recording a test failure, so
    // callers need only test for null.
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (bus == nullptr) {
        ADD_FAILURE() << error->message;
        g_error_free(error);
        return nullptr;
    }
    // A reply whose type differs from replyType comes back as an error, so callers can unpack it
    // without checking its shape. The call gives up after 10 seconds.
    GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.secrets", object, interface, method,
                                                  arguments, G_VARIANT_TYPE(replyType),
                                                  G_DBUS_CALL_FLAGS_NONE, 10'000, nullptr, &error);
    g_object_unref(bus);
    if (reply == nullptr) {
        ADD_FAILURE() << method << ": " << error->message;
        g_error_free(error);
    }
    return reply;
}

// gnome-keyring's own calls for collections with a known password; they let the
// test make and open a locked collection without any prompt.
class LockedCollection {
public:
    // Opens a session first, because the password for the new collection is passed as a secret
    // that names its session. If either call fails, path_ stays empty, which tells the test and
    // the destructor that there is no collection.
    LockedCollection() {
        GVariant* session =
            CallSecrets("/org/freedesktop/secrets", "org.freedesktop.Secret.Service", "OpenSession",
                        g_variant_new("(sv)", "plain", g_variant_new_string("")), "(vo)");
        if (session == nullptr) return;
        const gchar* sessionPath = nullptr;
        // The & borrows the string from inside the reply, so it has to be copied into session_
        // before the reply is released. Index 1 is the object path in the (vo) pair.
        g_variant_get_child(session, 1, "&o", &sessionPath);
        session_ = sessionPath;
        g_variant_unref(session);

        GVariantBuilder properties;
        g_variant_builder_init(&properties, G_VARIANT_TYPE("a{sv}"));
        g_variant_builder_add(&properties, "{sv}", "org.freedesktop.Secret.Collection.Label",
                              g_variant_new_string("zqc locked test"));
        GVariant* created = CallSecrets("/org/freedesktop/secrets",
                                        "org.gnome.keyring.InternalUnsupportedGuiltRiddenInterface",
                                        "CreateWithMasterPassword",
                                        g_variant_new("(a{sv}@(oayays))", &properties, Master()), "(o)");
        if (created == nullptr) return;
        const gchar* collectionPath = nullptr;
        g_variant_get(created, "(&o)", &collectionPath);
        path_ = collectionPath;
        g_variant_unref(created);
    }

    // Unlocks before deleting, because the test leaves the collection locked. Without a collection
    // there is nothing to undo.
    ~LockedCollection() {
        if (path_.empty()) return;
        Unlock();
        if (GVariant* reply = CallSecrets(path_.c_str(), "org.freedesktop.Secret.Collection", "Delete",
                                          nullptr, "(o)")) {
            g_variant_unref(reply);
        }
    }

    LockedCollection(const LockedCollection&) = delete;
    LockedCollection& operator=(const LockedCollection&) = delete;

    const std::string& Path() const { return path_; }

    void Lock() {
        // The ^ao format reads the array up to its null pointer, so the closing entry is required.
        const char* paths[] = {path_.c_str(), nullptr};
        if (GVariant* reply = CallSecrets("/org/freedesktop/secrets", "org.freedesktop.Secret.Service",
                                          "Lock", g_variant_new("(^ao)", paths), "(aoo)")) {
            g_variant_unref(reply);
        }
    }

    // Opens the collection with the password it was made with, so no prompt waits for a user who
    // is not there.
    void Unlock() {
        if (GVariant* reply = CallSecrets(
                "/org/freedesktop/secrets", "org.gnome.keyring.InternalUnsupportedGuiltRiddenInterface",
                "UnlockWithMasterPassword", g_variant_new("(o@(oayays))", path_.c_str(), Master()), "()")) {
            g_variant_unref(reply);
        }
    }

private:
    // Builds the secret structure of session, parameters, value and content type. It needs
    // session_ to be set. Each call returns a new floating value, which the surrounding
    // g_variant_new takes over, so callers do not release it.
    GVariant* Master() const {
        static constexpr char kPassword[] = "zqc-locked-test";
        GVariant* parameters = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, "", 0, 1);
        // The size less one leaves out the terminator, so the password is the 15 visible
        // characters.
        GVariant* value = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, kPassword, sizeof kPassword - 1, 1);
        return g_variant_new("(o@ay@ays)", session_.c_str(), parameters, value, "text/plain");
    }

    std::string session_;
    std::string path_;
};

// Needs gnome-keyring's private calls and makes a collection of its own, so it
// runs only in the throw-away keyring of scripts/with-keyring.sh.
TEST_F(SecretStoreTest, LockedEntryIsUnavailableAndNeverUnlocked) {
    if (!EnvironmentSays("ZQC_SECRET_SERVICE_SANDBOX")) GTEST_SKIP() << "only in a throw-away keyring";
    // Being local, the collection is deleted when the test body ends, before TearDown runs. The
    // locked copy is then gone and cannot block the clearing of the entry.
    LockedCollection collection;
    ASSERT_FALSE(collection.Path().empty());
    const std::string entry = Entry("a");

    GError* error = nullptr;
    // Stored through libsecret directly, because SaveSecret takes no collection and this item must
    // lie in the one to be locked.
    ASSERT_TRUE(secret_password_store_sync(&kStoredForm, collection.Path().c_str(), "locked", "hidden",
                                           nullptr, &error, "path", entry.c_str(), nullptr));
    collection.Lock();
    // Confirms the starting point: the item is still found, but as locked, so the results below
    // are due to the lock and not to a missing item.
    ASSERT_EQ(CountStoredItems(entry).locked, 1);

    EXPECT_EQ(LoadSecret(entry).status, SecretStoreStatus::Unavailable);
    EXPECT_EQ(SaveSecret(entry, ""), SecretStoreStatus::Unavailable) << "a locked copy cannot be cleared";
    EXPECT_EQ(CountStoredItems(entry).locked, 1) << "nothing was unlocked";

    // The default collection is open, so a new secret goes there and wins.
    ASSERT_EQ(SaveSecret(entry, "visible"), SecretStoreStatus::Ok);
    // If the locked copy still exists, two items now share this path, and the lookup must return
    // the one that can be read.
    EXPECT_EQ(Read(entry), "visible");
}

}  // namespace
}  // namespace zqc::platform
