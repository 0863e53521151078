/*
 * Checks the accessors for saved progress: which key each one uses, what it stores and that every
 * change is saved at once. Most tests put a JournalingStore in place as the process-wide store,
 * call the static accessors and compare the journal or the keys with what was expected. The
 * journal must be emptied after a test's own preparations, or these show up in the comparison. The
 * last test runs the same accessors on a store in a temporary folder and reopens it to see what
 * reached the disk.
 */
#include "core/Core_SaveData.h"

#include "engine/storage/KeyValueStore.h"
#include "engine/storage/SqliteKeyValueStore.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using Vorn::Core::Core_SaveData;

// A memory store that writes down every change and save in order, so a test
// can tell a write that was saved from one that was not.
class JournalingStore final : public eng::KeyValueStore {
public:
    // Reads are passed on without a journal entry, so an empty journal means that nothing was
    // changed or saved.
    bool HasKey(std::string_view key) const override { return m_store.HasKey(key); }
    int GetInt(std::string_view key, int defaultValue = 0) const override { return m_store.GetInt(key, defaultValue); }
    void SetInt(std::string_view key, int value) override {
        // The entry has the form "set Muted=1", which the tests build again from key and value.
        m_journal.push_back("set " + std::string(key) + "=" + std::to_string(value));
        m_store.SetInt(key, value);
    }
    void DeleteAll() override {
        m_journal.push_back("delete all");
        m_store.DeleteAll();
    }
    bool Save() override {
        m_journal.push_back("save");
        return m_store.Save();
    }
    std::vector<std::string> Keys() const override { return m_store.Keys(); }

    // Returns the journal since the last call and starts a new one.
    std::vector<std::string> TakeJournal() { return std::exchange(m_journal, {}); }

private:
    eng::MemoryKeyValueStore m_store;
    std::vector<std::string> m_journal;
};

using Journal = std::vector<std::string>;
using Keys = std::vector<std::string>;

// The accessors are static and find their store through a global pointer, so each test gets a
// fresh store installed there. It is taken out again in TearDown, before the member it points to
// is destroyed.
class SaveData : public ::testing::Test {
protected:
    void SetUp() override { eng::SetPersistentStore(&store); }
    void TearDown() override { eng::SetPersistentStore(nullptr); }

    JournalingStore store;
};

// Lets one loop go through accessors with different names, parameters and result types; `key` is
// the one key that `read` may touch.
struct Reader {
    const char* name;
    std::function<int()> read; // truth values as 0 or 1
    const char* key;
};

// Shared by the default-value test and the factory reset test. The keys must differ from one
// another, as the reset test counts one new key for each reader.
const std::vector<Reader>& Readers() {
    static const std::vector<Reader> readers = {
        {"GetCurrentPuzzleInPack", [] { return Core_SaveData::GetCurrentPuzzleInPack("Starter Pack"); },
         "Starter Pack"},
        {"GetLastMenuVisitInPack", [] { return Core_SaveData::GetLastMenuVisitInPack("Starter Pack"); },
         "LastVisit_Starter Pack"},
        {"GetCompletedTutorial", [] { return int(Core_SaveData::GetCompletedTutorial()); }, "CompletedTutorial"},
        {"GetIsMuted", [] { return int(Core_SaveData::GetIsMuted()); }, "Muted"},
        {"GetHasSeenCredits", [] { return int(Core_SaveData::GetHasSeenCredits()); }, "HasSeenCredits"},
        {"GetTutalNumberCompletedObjects", [] { return Core_SaveData::GetTutalNumberCompletedObjects(); },
         "TotalNumberOfCompleted"},
    };
    return readers;
}

TEST_F(SaveData, ReadingAMissingKeyStoresAndSavesItsDefaultOnce) {
    for (const Reader& reader : Readers()) {
        SCOPED_TRACE(reader.name);
        // Removes the key that the reader before this one stored.
        store.DeleteAll();
        // Drops the "delete all" entry just written, so that the next journal holds only what the
        // read itself does.
        store.TakeJournal();

        EXPECT_EQ(reader.read(), 0);
        // Reading is not free of side effects: a missing key is written as 0 and saved, in that
        // order.
        EXPECT_EQ(store.TakeJournal(), (Journal{"set " + std::string(reader.key) + "=0", "save"}));
        EXPECT_EQ(store.Keys(), Keys{reader.key});

        EXPECT_EQ(reader.read(), 0);
        EXPECT_EQ(store.TakeJournal(), Journal{}) << "a key that exists is only read";
    }
}

TEST_F(SaveData, EveryWriteGoesToItsKeyAndIsSaved) {
    struct Case {
        const char* name;
        std::function<void()> write;
        const char* key;
        int stored;
    };
    // The cases that store 0 matter too: the store is empty before each write, so a setter that
    // skipped the default value would leave no entry.
    const Case cases[] = {
        {"SetCurrentPuzzle", [] { Core_SaveData::SetCurrentPuzzle("Starter Pack", 3); }, "Starter Pack", 3},
        {"SetLastMenuVisit", [] { Core_SaveData::SetLastMenuVisit("Starter Pack", 2); }, "LastVisit_Starter Pack", 2},
        {"SetCompletedTutorial(true)", [] { Core_SaveData::SetCompletedTutorial(true); }, "CompletedTutorial", 1},
        {"SetCompletedTutorial(false)", [] { Core_SaveData::SetCompletedTutorial(false); }, "CompletedTutorial", 0},
        {"SetIsMuted(true)", [] { Core_SaveData::SetIsMuted(true); }, "Muted", 1},
        {"SetIsMuted(false)", [] { Core_SaveData::SetIsMuted(false); }, "Muted", 0},
        {"SetHasSeenCredits(true)", [] { Core_SaveData::SetHasSeenCredits(true); }, "HasSeenCredits", 1},
        {"SetTotalNumberCompletedObjects", [] { Core_SaveData::SetTotalNumberCompletedObjects(41); },
         "TotalNumberOfCompleted", 41},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store.DeleteAll();
        store.TakeJournal();

        c.write();
        // For SetCurrentPuzzle this is "set Starter Pack=3" and then "save". A missing save, a
        // second one or a save ahead of the change fails the comparison.
        EXPECT_EQ(store.TakeJournal(), (Journal{"set " + std::string(c.key) + "=" + std::to_string(c.stored), "save"}));
        EXPECT_EQ(store.Keys(), Keys{c.key});
    }
}

TEST_F(SaveData, ReadersReturnWhatWasWritten) {
    Core_SaveData::SetCurrentPuzzle("Starter Pack", 3);
    Core_SaveData::SetLastMenuVisit("Starter Pack", 2);
    Core_SaveData::SetCompletedTutorial(true);
    Core_SaveData::SetIsMuted(true);
    Core_SaveData::SetHasSeenCredits(true);
    Core_SaveData::SetTotalNumberCompletedObjects(41);

    EXPECT_EQ(Core_SaveData::GetCurrentPuzzleInPack("Starter Pack"), 3);
    EXPECT_EQ(Core_SaveData::GetLastMenuVisitInPack("Starter Pack"), 2);
    EXPECT_TRUE(Core_SaveData::GetCompletedTutorial());
    EXPECT_TRUE(Core_SaveData::GetIsMuted());
    EXPECT_TRUE(Core_SaveData::GetHasSeenCredits());
    EXPECT_EQ(Core_SaveData::GetTutalNumberCompletedObjects(), 41);
    EXPECT_EQ(Core_SaveData::GetCurrentPuzzleInPack("Other Pack"), 0) << "packs are kept apart";
    // Written straight into the store, past the setter; the reader has to turn -5 into 0.
    store.SetInt("Damaged Pack", -5);
    EXPECT_EQ(Core_SaveData::GetCurrentPuzzleInPack("Damaged Pack"), 0) << "a progress below 0 locks the pack";
}

TEST_F(SaveData, SettingTheCurrentPuzzleLeavesTheLastVisitAlone) {
    Core_SaveData::SetCurrentPuzzle("Starter Pack", 3);
    EXPECT_EQ(Core_SaveData::GetCurrentPuzzleInPack("Starter Pack"), 3);
    // Has to come before the read below, which creates the key by storing its default.
    EXPECT_FALSE(store.HasKey("LastVisit_Starter Pack"));
    EXPECT_EQ(Core_SaveData::GetLastMenuVisitInPack("Starter Pack"), 0);
}

TEST_F(SaveData, TruthValuesAreTrueOnlyForExactlyOne) {
    struct Flag {
        const char* key;
        std::function<bool()> read;
    };
    const Flag flags[] = {
        {"CompletedTutorial", [] { return Core_SaveData::GetCompletedTutorial(); }},
        {"Muted", [] { return Core_SaveData::GetIsMuted(); }},
        {"HasSeenCredits", [] { return Core_SaveData::GetHasSeenCredits(); }},
    };
    for (const Flag& flag : flags) {
        // Besides the two values the setters write, 2 and -1 must read as false; a plain test for
        // non-zero would take them as true.
        for (const int stored : {0, 1, 2, -1}) {
            SCOPED_TRACE(std::string(flag.key) + "=" + std::to_string(stored));
            store.SetInt(flag.key, stored);
            EXPECT_EQ(flag.read(), stored == 1);
            // Asks the store itself, because the accessor returns only true or false.
            EXPECT_EQ(store.GetInt(flag.key), stored) << "reading does not rewrite a stored value";
        }
    }
}

TEST_F(SaveData, CountingCompletionsAddsUp) {
    // The first round finds no key and reads 0, so five rounds end at 5.
    for (int i = 0; i < 5; ++i)
        Core_SaveData::SetTotalNumberCompletedObjects(Core_SaveData::GetTutalNumberCompletedObjects() + 1);
    EXPECT_EQ(store.GetInt("TotalNumberOfCompleted"), 5);
}

TEST_F(SaveData, LastVisitKeyIsThePrefixFollowedByThePackVerbatim) {
    EXPECT_EQ(Core_SaveData::GetLastVisitKey("Starter Pack"), "LastVisit_Starter Pack");
    // Quotes, blanks and semicolons pass through unescaped, and an empty pack name leaves just the
    // prefix.
    EXPECT_EQ(Core_SaveData::GetLastVisitKey("Bob's \"Pack\"; 2"), "LastVisit_Bob's \"Pack\"; 2");
    EXPECT_EQ(Core_SaveData::GetLastVisitKey(""), "LastVisit_");
}

// A pack's progress is stored under the bare pack name. A pack called "Muted" therefore reads the
// mute flag, 1 here, and one called "LastVisit_Starter Pack" writes the other pack's last visit.
TEST_F(SaveData, PackKeysShareOneNameSpaceWithTheFixedKeys) {
    Core_SaveData::SetIsMuted(true);
    EXPECT_EQ(Core_SaveData::GetCurrentPuzzleInPack("Muted"), 1);
    Core_SaveData::SetCurrentPuzzle("LastVisit_Starter Pack", 4);
    EXPECT_EQ(Core_SaveData::GetLastMenuVisitInPack("Starter Pack"), 4);
}

TEST_F(SaveData, FactoryResetReturnsToFirstRunAndKeysComeBackAsRead) {
    Core_SaveData::SetCurrentPuzzle("Starter Pack", 3);
    Core_SaveData::SetLastMenuVisit("Starter Pack", 3);
    Core_SaveData::SetCompletedTutorial(true);
    Core_SaveData::SetIsMuted(true);
    Core_SaveData::SetHasSeenCredits(true);
    Core_SaveData::SetTotalNumberCompletedObjects(9);
    // No fixed accessor uses this key; its removal shows that the reset empties the whole store
    // and not just a list of known keys.
    store.SetInt("Some Other Pack", 7);
    store.TakeJournal();

    Core_SaveData::FactoryReset();
    EXPECT_EQ(store.TakeJournal(), (Journal{"delete all", "save"}));
    EXPECT_EQ(store.Keys(), Keys{});

    // Each read brings back exactly its own key, so the number of keys goes up by one with each
    // reader.
    std::size_t expectedKeys = 0;
    for (const Reader& reader : Readers()) {
        SCOPED_TRACE(reader.name);
        EXPECT_EQ(reader.read(), 0);
        EXPECT_TRUE(store.HasKey(reader.key));
        EXPECT_EQ(store.Keys().size(), ++expectedKeys);
    }
}

// The accessors against the real progress file: what they write is on disk
// without any further save, and the next run reads it back.
TEST(SaveDataOnDisk, ProgressWrittenIsThereAfterARestart) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("pelmora-savedata-" + std::to_string(getpid()));
    // A folder left by an earlier run with the same process id would make the first read below
    // find old progress.
    std::filesystem::remove_all(dir);
    {
        std::unique_ptr<eng::KeyValueStore> run = eng::OpenPersistentStore(dir);
        // HasPendingChanges is called on the concrete type; the cast also proves that a real
        // database file was opened and not some other store.
        auto* file = dynamic_cast<eng::SqliteKeyValueStore*>(run.get());
        ASSERT_NE(file, nullptr);
        eng::SetPersistentStore(file);
        EXPECT_FALSE(Core_SaveData::GetCompletedTutorial());
        Core_SaveData::SetCompletedTutorial(true);
        Core_SaveData::SetCurrentPuzzle("Starter Pack", 2);
        Core_SaveData::SetTotalNumberCompletedObjects(Core_SaveData::GetTutalNumberCompletedObjects() + 1);
        // The setters must have saved already, as nothing here calls Save.
        EXPECT_FALSE(file->HasPendingChanges());
        // The global pointer is cleared before `run` closes at the end of the block, so it never
        // points to a destroyed store.
        eng::SetPersistentStore(nullptr);
    }
    {
        std::unique_ptr<eng::KeyValueStore> nextRun = eng::OpenPersistentStore(dir);
        eng::SetPersistentStore(nextRun.get());
        EXPECT_TRUE(Core_SaveData::GetCompletedTutorial());
        EXPECT_EQ(Core_SaveData::GetCurrentPuzzleInPack("Starter Pack"), 2);
        // The first run read 0 and wrote 1.
        EXPECT_EQ(Core_SaveData::GetTutalNumberCompletedObjects(), 1);
        Core_SaveData::FactoryReset();
        eng::SetPersistentStore(nullptr);
    }
    // A third opening shows that the reset reached the file too; it looks at the keys directly,
    // since the accessors would store their defaults.
    std::unique_ptr<eng::KeyValueStore> afterReset = eng::OpenPersistentStore(dir);
    EXPECT_EQ(afterReset->Keys(), Keys{});
    // Closes the store before its folder is deleted.
    afterReset.reset();
    std::filesystem::remove_all(dir);
}

} // namespace
