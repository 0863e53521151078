/*
 * Checks what the key-value stores have in common, how the process-wide store is chosen and where
 * the data directory lies. The contract tests are parameterised: a StoreKind makes a store in a
 * temporary directory, and the TEST_P bodies run once per kind through the base-class interface,
 * so an expectation added there has to hold for memory and SQLite alike. The remaining tests
 * change process-wide state, namely the persistent store pointer and two environment variables,
 * and reset or restore it before they end.
 */
#include "engine/storage/KeyValueStore.h"
#include "engine/storage/SqliteKeyValueStore.h"
#include "tests/engine/storage/StorageTestSupport.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <functional>
#include <optional>

namespace {

using Strings = std::vector<std::string>;

// The behaviour every store shares, run against each implementation.
struct StoreKind {
    // Becomes the suffix of the generated test name, where gtest accepts letters, digits and
    // underscores; a name with a space in it would be refused.
    const char* name;
    // Returns a new store owned by the caller. The directory is for kinds that keep a file; the
    // memory kind ignores it.
    std::function<std::unique_ptr<eng::KeyValueStore>(const std::filesystem::path& dir)> make;
};

class KeyValueStoreContract : public ::testing::TestWithParam<StoreKind> {
protected:
    // A failed ASSERT in SetUp makes gtest skip the test body, which is why the bodies dereference
    // m_store unchecked.
    void SetUp() override {
        m_store = GetParam().make(m_dir.Path());
        ASSERT_NE(m_store, nullptr);
    }
    // Declared before m_store because members are destroyed in reverse order: the store has to be
    // closed before its directory object goes.
    storage_test::TempDir m_dir;
    std::unique_ptr<eng::KeyValueStore> m_store;
};

TEST_P(KeyValueStoreContract, MissingKeyReadsTheDefaultWithoutBeingCreated) {
    eng::KeyValueStore& store = *m_store;
    EXPECT_FALSE(store.HasKey("Muted"));
    EXPECT_EQ(store.GetInt("Muted"), 0);
    EXPECT_EQ(store.GetInt("Muted", -7), -7);
    // Asked again after the two reads, since a lookup in the style of std::map's operator[] would
    // have inserted the key with 0.
    EXPECT_FALSE(store.HasKey("Muted"));
    EXPECT_EQ(store.Keys(), Strings{});
}

TEST_P(KeyValueStoreContract, SetOverwritesAndKeysListInByteOrder) {
    eng::KeyValueStore& store = *m_store;
    store.SetInt("b", 1);
    store.SetInt("B", INT_MIN);
    store.SetInt("a", INT_MAX);
    store.SetInt("b", 3);
    EXPECT_TRUE(store.HasKey("b"));
    EXPECT_FALSE(store.HasKey("b "));
    EXPECT_EQ(store.GetInt("b", 99), 3);
    EXPECT_EQ(store.GetInt("B"), INT_MIN);
    EXPECT_EQ(store.GetInt("a"), INT_MAX);
    // By byte value "B" (0x42) comes before "a" (0x61) and "b" (0x62); an order that ignored case
    // would put "a" first. "b" was set twice and is listed once.
    EXPECT_EQ(store.Keys(), (Strings{"B", "a", "b"}));
    EXPECT_TRUE(store.Save());
}

TEST_P(KeyValueStoreContract, DeleteAllRemovesEarlierKeysOnly) {
    eng::KeyValueStore& store = *m_store;
    store.SetInt("a", 1);
    store.SetInt("b", 2);
    ASSERT_TRUE(store.Save());
    store.DeleteAll();
    EXPECT_FALSE(store.HasKey("a"));
    // Set after the clear, so it has to outlive both the clear and the save. A store that ran the
    // queued deletion after the sets would lose it.
    store.SetInt("b", 5);
    EXPECT_EQ(store.Keys(), Strings{"b"});
    EXPECT_EQ(store.GetInt("b"), 5);
    EXPECT_TRUE(store.Save());
    EXPECT_EQ(store.Keys(), Strings{"b"});
}

INSTANTIATE_TEST_SUITE_P(Stores, KeyValueStoreContract,
                         ::testing::Values(StoreKind{"Memory",
                                                     [](const std::filesystem::path&) {
                                                         return std::make_unique<eng::MemoryKeyValueStore>();
                                                     }},
                                           StoreKind{
                                               "Sqlite",
                                               [](const std::filesystem::path& dir) {
                                                   return eng::SqliteKeyValueStore::Open(dir / "progress.db").store;
                                               }}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PersistentStore, IsTheSetStoreElseOneProcessWideMemoryStore) {
    eng::SetPersistentStore(nullptr);
    eng::KeyValueStore& fallback = eng::PersistentStore();
    EXPECT_NE(dynamic_cast<eng::MemoryKeyValueStore*>(&fallback), nullptr);

    eng::MemoryKeyValueStore mine;
    // The store is a local object handed over by address, so the pointer has to be cleared again
    // before this test returns.
    eng::SetPersistentStore(&mine);
    EXPECT_EQ(&eng::PersistentStore(), &mine);
    eng::PersistentStore().SetInt("Muted", 1);
    EXPECT_EQ(mine.GetInt("Muted"), 1);
    EXPECT_FALSE(fallback.HasKey("Muted"));

    eng::SetPersistentStore(nullptr);
    // Comparing addresses shows that the fallback is one object used again, not a new one built
    // per call.
    EXPECT_EQ(&eng::PersistentStore(), &fallback);
}

class DefaultDataDirectoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"XDG_DATA_HOME", "HOME"}) {
            const char* value = std::getenv(name);
            // Copies the text at once, because a later setenv may invalidate the pointer getenv
            // returned. An unset variable is kept as nullopt, so TearDown unsets it again instead
            // of giving it a value.
            m_saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        }
    }
    void TearDown() override {
        for (const auto& [name, value] : m_saved) Set(name.c_str(), value);
    }
    static void Set(const char* name, const std::optional<std::string>& value) {
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

TEST_F(DefaultDataDirectoryTest, FollowsXdgDataHomeElseHome) {
    const passwd* user = getpwuid(getuid());
    ASSERT_NE(user, nullptr);
    // Copied into a path because getpwuid returns static storage that a later lookup may
    // overwrite. This is the expected base when HOME is unset.
    const std::filesystem::path accountHome = user->pw_dir;
    struct Case {
        std::optional<std::string> xdgDataHome;
        std::optional<std::string> home;
        std::filesystem::path expected;
    };
    // XDG_DATA_HOME counts if it is absolute: "/data/xdg" is used, while "relative/dir" is passed
    // over in favour of HOME.
    const Case cases[] = {
        {"/data/xdg", "/home/p", "/data/xdg/pelmora"},
        {"", "/home/p", "/home/p/.local/share/pelmora"},
        {std::nullopt, "/home/p", "/home/p/.local/share/pelmora"},
        {"relative/dir", "/home/p", "/home/p/.local/share/pelmora"},
        {std::nullopt, std::nullopt, accountHome / ".local/share/pelmora"},
        {std::nullopt, "", accountHome / ".local/share/pelmora"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xdgDataHome.value_or("(unset)") + " / " + c.home.value_or("(unset)"));
        Set("XDG_DATA_HOME", c.xdgDataHome);
        Set("HOME", c.home);
        EXPECT_EQ(eng::DefaultDataDirectory(), c.expected);
    }
}

} // namespace
