/*
 * Tests the SQLite-backed store against real files: when saved values reach the disk, which files
 * are accepted or moved aside as corrupt, and when a memory store takes over. SetInt changes
 * values in memory, Save() hands them over to be committed, Flush() waits for the commit, and
 * destroying the store finishes what was handed over. Tests therefore often end a store by scope
 * or reset() before they read its file or open it again. A second SQLite connection plays another
 * program that writes files, holds locks or reads committed values, and forked children cover
 * killed writers and denied permissions.
 */
#include "engine/storage/SqliteKeyValueStore.h"

#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "tests/engine/storage/StorageTestSupport.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <functional>
#include <optional>

namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;
using storage_test::ReadFile;
using storage_test::WriteFile;

// Runs SQL on `file` through a connection of its own, as another program would.
void RunSql(const fs::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    // A failed ASSERT returns from this helper alone; the calling test carries on.
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    // sqlite3_exec allocates the message and leaves freeing it to the caller. After a success it
    // is null, which sqlite3_free accepts.
    sqlite3_free(error);
    sqlite3_close(db);
}

// Every file in `dir` whose name starts with "progress.db.corrupt-".
std::vector<fs::path> MovedAsideFiles(const fs::path& dir) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().filename().string().rfind("progress.db.corrupt-", 0) == 0) found.push_back(entry.path());
    // Directory iteration has no defined order, so sorting makes the result repeatable.
    std::sort(found.begin(), found.end());
    return found;
}

// Gives a test its own database path and two ways to open it. Open() goes straight to the SQLite
// store and records a failure on any fault; OpenPersistent() goes through OpenPersistentStore,
// which may move a bad file aside or fall back to memory.
class SqliteStoreTest : public ::testing::Test {
protected:
    fs::path File() const { return m_dir.Path() / "progress.db"; }
    std::unique_ptr<eng::SqliteKeyValueStore> Open() {
        eng::SqliteKeyValueStore::OpenResult opened = eng::SqliteKeyValueStore::Open(File());
        // EXPECT, because ASSERT cannot return from a function that yields a value. After a fault
        // the store member still goes back to the caller.
        EXPECT_EQ(opened.fault, eng::SqliteKeyValueStore::OpenFault::None) << opened.reason;
        return std::move(opened.store);
    }
    // The store OpenPersistentStore gives, which must be file-backed.
    std::unique_ptr<eng::SqliteKeyValueStore> OpenPersistent() {
        std::unique_ptr<eng::KeyValueStore> store = eng::OpenPersistentStore(m_dir.Path());
        auto* sqlite = dynamic_cast<eng::SqliteKeyValueStore*>(store.get());
        if (!sqlite) return nullptr;
        // The base pointer has to let go before the derived one takes the same object, or both
        // would delete it. When the cast fails, the base pointer keeps ownership and destroys the
        // memory store on return.
        store.release();
        return std::unique_ptr<eng::SqliteKeyValueStore>(sqlite);
    }

    storage_test::TempDir m_dir;
};

// What Save() hands over is on disk once the store is gone, flushed or not;
// what was never handed over is dropped.
TEST_F(SqliteStoreTest, SaveIsTheCommitPoint) {
    {
        auto store = Open();
        ASSERT_NE(store, nullptr);
        store->SetInt("Muted", -5);
        ASSERT_TRUE(store->Save());
        ASSERT_TRUE(store->Flush());
        EXPECT_FALSE(store->HasPendingChanges());
        store->SetInt("Starter Pack", 4);
        // Not followed by a Flush(), so the store's destructor has to see this commit through.
        ASSERT_TRUE(store->Save());
        // Both of these come after the last Save() and are dropped with the store: the file keeps
        // 4 for "Starter Pack" and gains no "HasSeenCredits".
        store->SetInt("Starter Pack", 5);
        store->SetInt("HasSeenCredits", 1);
        EXPECT_TRUE(store->HasPendingChanges());
    }
    auto reopened = Open();
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->Keys(), (Strings{"Muted", "Starter Pack"}));
    EXPECT_EQ(reopened->GetInt("Starter Pack"), 4);
    EXPECT_EQ(reopened->GetInt("Muted"), -5);
}

TEST_F(SqliteStoreTest, DeleteAllReachesDiskBeforeLaterSets) {
    {
        auto store = Open();
        store->SetInt("a", 1);
        store->SetInt("b", 2);
        ASSERT_TRUE(store->Save());
        // The clear and the new "b" go out in one Save(). Applied in order they leave b = 9 alone;
        // with the clear applied last, the table would end up empty.
        store->DeleteAll();
        store->SetInt("b", 9);
        ASSERT_TRUE(store->Save());
    }
    {
        auto store = Open();
        EXPECT_EQ(store->Keys(), Strings{"b"});
        EXPECT_EQ(store->GetInt("b"), 9);
        // A clear with no set after it still counts as a change to be written.
        store->DeleteAll();
        ASSERT_TRUE(store->Save());
    }
    EXPECT_EQ(Open()->Keys(), Strings{});
}

TEST_F(SqliteStoreTest, ArbitraryKeyTextRoundTripsUnchanged) {
    // Texts that would trip SQL quoting, parameter names, LIKE or GLOB patterns, or C-string
    // handling. The key with the embedded nul is built with its length of 10, as the constructor
    // would otherwise stop at the nul. Plain "nul" is listed too, so a store that cut keys at the
    // nul would merge the two.
    const Strings keys = {
        "Starter Pack",
        "O'Brien's \"Pack\"",
        "x'); DROP TABLE kv; --",
        "?1 ?2 :name @v $v",
        "%_*",
        "Ünïcødé 星 🧩",
        "",
        "line\nbreak\ttab",
        std::string("nul\0inside", 10),
        "nul",
    };
    {
        auto store = Open();
        // The value follows from the index, so mixed-up keys are noticed: index 8 stores 8007 and
        // index 9 stores 9007. The -1 default used when reading back matches none of them.
        for (std::size_t i = 0; i < keys.size(); ++i) store->SetInt(keys[i], static_cast<int>(i) * 1000 + 7);
        ASSERT_TRUE(store->Save());
    }
    auto store = Open();
    ASSERT_NE(store, nullptr);
    Strings expected = keys;
    // std::string compares its characters as unsigned bytes, the same order Keys() has to list
    // them in.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(store->Keys(), expected);
    for (std::size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(store->GetInt(keys[i], -1), static_cast<int>(i) * 1000 + 7);
}

// The value under `key` as another program reads the file now.
std::optional<long long> ReadOnDisk(const fs::path& file, const std::string& key) {
    sqlite3* db = nullptr;
    std::optional<long long> value;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* query = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT value FROM kv WHERE key = ?1", -1, &query, nullptr) == SQLITE_OK) {
            // A length of -1 reads up to the first nul, so this helper cannot look up a key with
            // an embedded nul.
            sqlite3_bind_text(query, 1, key.c_str(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(query) == SQLITE_ROW) value = sqlite3_column_int64(query, 0);
        }
        sqlite3_finalize(query);
    }
    // Runs after a failed open as well, because SQLite may hand back a handle that still has to be
    // released.
    sqlite3_close(db);
    return value;
}

// Another program holds the write lock: a synchronous save would stall the
// frame on it. Save() hands over and returns; Flush() waits for the writer,
// and the commit lands once the lock is let go.
TEST_F(SqliteStoreTest, SaveDoesNotWaitForTheDiskAndFlushDoes) {
    auto store = Open();
    store->SetInt("a", 1);
    ASSERT_TRUE(store->Save());
    // Puts 1 on disk as a known starting value and lets the writer finish before the other
    // connection asks for the lock.
    ASSERT_TRUE(store->Flush());
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(File().c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock at once, where a plain BEGIN would wait for the first
    // write. Other connections can still read, which ReadOnDisk needs below.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    eng::RecordingLogSink log;
    store->SetInt("a", 2);
    EXPECT_TRUE(store->Save());
    EXPECT_EQ(store->GetInt("a"), 2);
    EXPECT_FALSE(store->HasPendingChanges());
    // With the lock still held, the file has to show the old 1 while the store already answers 2.
    EXPECT_EQ(ReadOnDisk(File(), "a"), 1);
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_TRUE(store->Flush());
    EXPECT_EQ(ReadOnDisk(File(), "a"), 2);
    // A commit that waited on the lock and failed is retried by the flush,
    // and its error is reported as the retry succeeds: at most one each.
    EXPECT_LE(log.ErrorCount(), 1);
}

TEST_F(SqliteStoreTest, FailedSaveLogsAndKeepsChangesForTheNextSave) {
    auto store = Open();
    store->SetInt("a", 1);
    ASSERT_TRUE(store->Save());
    ASSERT_TRUE(store->Flush());
    store->SetInt("a", 2);
    store->SetInt("b", 3);

    // Another program holds the write lock: each commit waits out the busy
    // timeout and fails. Only the first failure of a run is logged.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(File().c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    eng::RecordingLogSink log;
    // The result is left unchecked; the Flush() after it is what reports that this commit failed.
    store->Save();
    EXPECT_FALSE(store->Flush());
    store->SetInt("a", 5);
    // A false result does not mean the change was refused: the 5 is kept and reaches the disk in a
    // later commit.
    EXPECT_FALSE(store->Save()) << "the last commit failed";
    EXPECT_FALSE(store->Flush());
    EXPECT_EQ(log.ErrorCount(), 1);
    EXPECT_EQ(log.CountContaining(eng::LogLevel::Error, File().string()), 1);
    EXPECT_EQ(ReadOnDisk(File(), "a"), 1);
    EXPECT_EQ(store->GetInt("a"), 5);
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);

    // The kept changes go out under the newer ones.
    store->SetInt("c", 4);
    // False although the lock is already gone: Save() answers from the last finished commit, and
    // that one failed. The Flush() below waits for the new attempt and reports its success.
    EXPECT_FALSE(store->Save()) << "no commit has succeeded yet";
    EXPECT_TRUE(store->Flush());
    EXPECT_EQ(log.Count(eng::LogLevel::Info, "Progress is saved to " + File().string() + " again"), 1);
    EXPECT_EQ(ReadOnDisk(File(), "a"), 5);
    // "b" was set before the first failed commit and not since, so finding it on disk shows that
    // the failed batch was kept. For "a" the newer 5 wins over the 2 of that batch.
    EXPECT_EQ(ReadOnDisk(File(), "b"), 3);
    EXPECT_EQ(ReadOnDisk(File(), "c"), 4);
    // A failure after a commit got through is news again.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    store->SetInt("d", 1);
    store->Save();
    EXPECT_FALSE(store->Flush());
    // The sink has not been cleared, so this is a running total: one error for the first run of
    // failures and one for this run.
    EXPECT_EQ(log.ErrorCount(), 2);
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    // A clear handed over after the failed "d" wipes it too.
    store->DeleteAll();
    store->SetInt("a", 2);
    store->SetInt("b", 3);
    store->SetInt("c", 4);
    store->Save();
    EXPECT_TRUE(store->Flush());
    store.reset();
    auto reopened = Open();
    EXPECT_EQ(reopened->Keys(), (Strings{"a", "b", "c"}));
    EXPECT_EQ(reopened->GetInt("a"), 2);
}

TEST_F(SqliteStoreTest, OpenCreatesMissingDirectoriesAndAFileBackedStore) {
    // Two missing levels, so creating the last directory alone would not be enough.
    const fs::path dir = m_dir.Path() / "deep" / "er";
    eng::RecordingLogSink log;
    std::unique_ptr<eng::KeyValueStore> store = eng::OpenPersistentStore(dir);
    ASSERT_NE(dynamic_cast<eng::SqliteKeyValueStore*>(store.get()), nullptr);
    EXPECT_TRUE(fs::is_regular_file(dir / "progress.db"));
    EXPECT_EQ(log.ErrorCount(), 0);
}

// Files another program could have left that are still a usable store.
TEST_F(SqliteStoreTest, CompatibleFilesAreKept) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
        // The expected Keys(). A list with entries also turns on the checks of "low" and "high" in
        // the loop, so a new case with keys needs both.
        Strings keys;
    };
    const Case cases[] = {
        {"empty file", [](const fs::path& file) { WriteFile(file, ""); }, {}},
        {"database without tables", [](const fs::path& file) { RunSql(file, "PRAGMA user_version = 3"); }, {}},
        {"kv at the 32-bit limits beside another table",
         [](const fs::path& file) {
             // The two values are exactly INT_MIN and INT_MAX and have to be accepted; the corrupt
             // cases in the next test go one step past either end. The extra table shows that
             // foreign tables beside kv do not make the schema wrong.
             RunSql(file, "CREATE TABLE kv(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL);"
                          "INSERT INTO kv VALUES('low', -2147483648), ('high', 2147483647);"
                          "CREATE TABLE notes(text TEXT)");
         },
         {"high", "low"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A directory per case, in place of the fixture's, so that files left by one case cannot
        // affect the next.
        storage_test::TempDir dir;
        const fs::path file = dir.Path() / "progress.db";
        c.make(file);
        eng::RecordingLogSink log;
        std::unique_ptr<eng::KeyValueStore> store = eng::OpenPersistentStore(dir.Path());
        ASSERT_NE(dynamic_cast<eng::SqliteKeyValueStore*>(store.get()), nullptr);
        EXPECT_EQ(log.ErrorCount(), 0);
        EXPECT_EQ(store->Keys(), c.keys);
        EXPECT_TRUE(MovedAsideFiles(dir.Path()).empty());
        if (!c.keys.empty()) {
            EXPECT_EQ(store->GetInt("low"), INT_MIN);
            EXPECT_EQ(store->GetInt("high"), INT_MAX);
        }
    }
}

TEST_F(SqliteStoreTest, CorruptFileIsMovedAsideAndAFreshStoreTakesItsPlace) {
    // Builds a maker for a file with a kv table. The inner lambda copies both strings, because it
    // runs in the loop below, when the arguments behind these references are gone.
    const auto createKv = [](const std::string& columns, const std::string& rows) {
        return [=](const fs::path& file) {
            RunSql(file, "CREATE TABLE kv(" + columns + "); INSERT INTO kv VALUES " + rows);
        };
    };
    const std::string kvColumns = "key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL";
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
        const char* fault; // part of the logged error
    };
    // The faults lie at different depths: the file as a whole, its tables and columns, and single
    // rows. INTEGER affinity leaves 'yes' as text and 1.5 as a real, so SQLite itself accepts
    // those rows. 2147483648 and -2147483649 are one past INT_MAX and INT_MIN. One bad row
    // condemns the file: the good ('a', 1) beside 'Muted' is not carried over.
    const Case cases[] = {
        {"random bytes",
         [](const fs::path& file) {
             // The fixed seed yields the same bytes on each run.
             eng::Random random(12);
             std::string bytes(4096, '\0');
             for (char& b : bytes) b = static_cast<char>(random.NextU32());
             WriteFile(file, bytes);
         },
         "not a database"},
        {"truncated database",
         [](const fs::path& file) {
             {
                 auto store = eng::SqliteKeyValueStore::Open(file).store;
                 // Enough long keys to spread the table over more than four 4096-byte pages, which
                 // the size check below confirms, so that the cut removes pages in use.
                 for (int i = 0; i < 400; ++i)
                     store->SetInt("a rather long key for pack number " + std::to_string(i), i);
                 ASSERT_TRUE(store->Save());
             }
             const std::string bytes = ReadFile(file);
             ASSERT_GT(bytes.size(), 4u * 4096u);
             // Keeps the start of the file, so it still looks like a database, but drops pages it
             // refers to. A file of 40960 bytes would be cut to 20580.
             WriteFile(file, bytes.substr(0, bytes.size() / 2 + 100));
         },
         "malformed"},
        {"other table only", [](const fs::path& file) { RunSql(file, "CREATE TABLE scores(name TEXT, points REAL)"); },
         "wrong schema"},
        {"kv with other columns", createKv("key TEXT PRIMARY KEY, value INTEGER, note TEXT", "('a', 1, 'x')"),
         "wrong schema"},
        {"text value", createKv(kvColumns, "('a', 1), ('Muted', 'yes')"), "'Muted' is not a 32-bit integer"},
        {"real value", createKv(kvColumns, "('Muted', 1.5)"), "'Muted' is not a 32-bit integer"},
        {"value above 32 bits", createKv(kvColumns, "('Muted', 2147483648)"), "'Muted' is not a 32-bit integer"},
        {"value below 32 bits", createKv(kvColumns, "('Muted', -2147483649)"), "'Muted' is not a 32-bit integer"},
        {"blob key", createKv(kvColumns, "(x'00ff', 1)"), "key is not text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        storage_test::TempDir dir;
        const fs::path file = dir.Path() / "progress.db";
        c.make(file);
        // Read before the store opens the file, as the reference for the moved-aside copy.
        const std::string original = ReadFile(file);

        eng::RecordingLogSink log;
        std::unique_ptr<eng::KeyValueStore> store = eng::OpenPersistentStore(dir.Path());
        ASSERT_NE(dynamic_cast<eng::SqliteKeyValueStore*>(store.get()), nullptr);
        EXPECT_EQ(store->Keys(), Strings{});

        const std::vector<fs::path> aside = MovedAsideFiles(dir.Path());
        // The helper matches by prefix, so a count of one also rules out a log file left beside
        // the moved database.
        ASSERT_EQ(aside.size(), 1u);
        // Compared as a bool so that a mismatch does not print kilobytes of binary data.
        EXPECT_TRUE(ReadFile(aside[0]) == original) << "the moved-aside bytes differ from the original";
        ASSERT_EQ(log.ErrorCount(), 1);
        // Takes the last entry for the error, so it relies on nothing being logged after it.
        const std::string& error = log.Entries().back().text;
        EXPECT_NE(error.find(file.string()), std::string::npos) << error;
        EXPECT_NE(error.find(aside[0].string()), std::string::npos) << error;
        EXPECT_NE(error.find(c.fault), std::string::npos) << error;

        store->SetInt("Muted", 1);
        ASSERT_TRUE(store->Save());
        store.reset();
        // Drops the error from the move, so the final count belongs to the second open alone. That
        // open has to accept the replacement file without complaint.
        log.Clear();
        store = eng::OpenPersistentStore(dir.Path());
        EXPECT_EQ(store->Keys(), Strings{"Muted"});
        EXPECT_EQ(log.ErrorCount(), 0);
    }
}

// A bad value committed to the write-ahead log of a file whose writer never
// closed it: the moved-aside file holds everything that was committed, and no
// log is left behind to be replayed into the fresh store.
TEST_F(SqliteStoreTest, CorruptFileMovesAsideWithWhatItsWriteAheadLogHeld) {
    sqlite3* writer = nullptr;
    ASSERT_EQ(sqlite3_open(File().c_str(), &writer), SQLITE_OK);
    // Closing the last connection would normally fold the log into the database and delete it.
    // With this switch on, the log stays behind as it would after a writer that died. The null is
    // an output pointer passed through a variadic call, hence the cast.
    sqlite3_db_config(writer, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, static_cast<int*>(nullptr));
    // 4294967296 is 2 to the power of 32, so its low 32 bits are zero: a reader that cut the value
    // to an int would see a harmless 0 and miss the fault.
    ASSERT_EQ(sqlite3_exec(writer,
                           "PRAGMA journal_mode = WAL;"
                           "CREATE TABLE kv(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL);"
                           "INSERT INTO kv VALUES('Muted', 4294967296)",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(writer);
    // Confirms the setup: without a filled log the test would show nothing about how one is
    // handled.
    ASSERT_GT(fs::file_size(m_dir.Path() / "progress.db-wal"), 0u);

    eng::RecordingLogSink log;
    std::unique_ptr<eng::SqliteKeyValueStore> store = OpenPersistent();
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->Keys(), Strings{});
    EXPECT_EQ(log.CountContaining(eng::LogLevel::Error, "'Muted' is not a 32-bit integer"), 1);
    store.reset();

    const std::vector<fs::path> aside = MovedAsideFiles(m_dir.Path());
    ASSERT_EQ(aside.size(), 1u);
    sqlite3* reader = nullptr;
    // The single match above means the moved file has no log next to it, so the row read here has
    // to be in the database file itself.
    ASSERT_EQ(sqlite3_open_v2(aside[0].c_str(), &reader, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* query = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(reader, "SELECT value FROM kv WHERE key = 'Muted'", -1, &query, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(query), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int64(query, 0), 4294967296);
    sqlite3_finalize(query);
    sqlite3_close(reader);
}

TEST_F(SqliteStoreTest, EachCorruptFileMovedAsideKeepsItsOwnName) {
    eng::RecordingLogSink log;
    // Three files are moved aside in quick succession in one directory, so names that were not
    // unique would overwrite an earlier copy.
    for (const char* bytes : {"first damaged file", "second damaged file", "third damaged file"}) {
        WriteFile(File(), bytes);
        // The returned store is a temporary destroyed at the end of this statement, so its file is
        // closed before the next round writes over it.
        EXPECT_NE(OpenPersistent(), nullptr);
    }
    const std::vector<fs::path> aside = MovedAsideFiles(m_dir.Path());
    Strings contents;
    for (const fs::path& path : aside) contents.push_back(ReadFile(path));
    // Sorted by content, because the order of the names need not be the order of creation.
    std::sort(contents.begin(), contents.end());
    EXPECT_EQ(contents, (Strings{"first damaged file", "second damaged file", "third damaged file"}));
}

TEST_F(SqliteStoreTest, UnreachableFileGivesAWorkingMemoryStoreAndLeavesTheFileAlone) {
    struct Case {
        const char* name;
        std::function<fs::path(const fs::path& dir)> prepare; // returns the data directory to open
        // Undoes what prepare left open. It runs after the checks, so a lock is still held while
        // the store is opened and used.
        std::function<void()> release;
    };
    // Captured by reference in both lambdas of the lock case, so the connection outlives prepare
    // and can be closed by release.
    sqlite3* holder = nullptr;
    const Case cases[] = {
        {"data directory below a file",
         [](const fs::path& dir) {
             WriteFile(dir / "plain", "x");
             return dir / "plain" / "pelmora";
         },
         [] {}},
        {"directory in place of the file",
         [](const fs::path& dir) {
             fs::create_directory(dir / "progress.db");
             return dir;
         },
         [] {}},
        {"file locked by another program",
         [&holder](const fs::path& dir) {
             {
                 auto store = eng::SqliteKeyValueStore::Open(dir / "progress.db").store;
                 store->SetInt("Starter Pack", 3);
                 EXPECT_TRUE(store->Save());
             }
             EXPECT_EQ(sqlite3_open((dir / "progress.db").c_str(), &holder), SQLITE_OK);
             // Shuts out readers too, unlike the BEGIN IMMEDIATE used above, so the store cannot
             // even load the file. The UPDATE leaves the values as they are but makes the
             // transaction write.
             EXPECT_EQ(sqlite3_exec(holder,
                                    "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE; "
                                    "UPDATE kv SET value = value",
                                    nullptr, nullptr, nullptr),
                       SQLITE_OK);
             return dir;
         },
         [&holder] {
             sqlite3_close_v2(holder);
             holder = nullptr;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        storage_test::TempDir dir;
        const fs::path dataDir = c.prepare(dir.Path());
        eng::RecordingLogSink log;
        std::unique_ptr<eng::KeyValueStore> store = eng::OpenPersistentStore(dataDir);
        ASSERT_NE(dynamic_cast<eng::MemoryKeyValueStore*>(store.get()), nullptr);
        EXPECT_EQ(log.ErrorCount(), 1);
        EXPECT_EQ(log.CountContaining(eng::LogLevel::Error, dataDir.string()), 1);
        // A file that cannot be reached is not treated as corrupt. In the lock case it holds good
        // progress, which moving it aside would hide.
        EXPECT_TRUE(MovedAsideFiles(dir.Path()).empty());
        store->SetInt("Muted", 1);
        EXPECT_TRUE(store->Save());
        EXPECT_EQ(store->GetInt("Muted"), 1);
        c.release();
    }
}

// Progress that cannot be written, as the player meets it: the game saves
// after every change, many times a second, and the log must not fill up.
// Root writes through any permission, so as root the child process drops
// to the unprivileged user "nobody" first; the modes below then bar it the
// same way they bar an ordinary user.
TEST_F(SqliteStoreTest, ProgressThatCannotBeWrittenLogsOneErrorAndStaysQuiet) {
    struct Case {
        const char* name;
        fs::perms dirMode;
        fs::perms fileMode;
        bool keepsSavedValues; // the values on disk can still be read
    };
    // In the second case the file itself is writable (0666) but the directory is not (0555), so
    // SQLite cannot create its log beside it. That case makes no demand on reading the old values.
    const Case cases[] = {
        {"read-only file", fs::perms::all, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read,
         true},
        {"read-only directory",
         fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read | fs::perms::group_exec |
             fs::perms::others_read | fs::perms::others_exec,
         fs::perms::all & ~(fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec), false},
    };
    // The child reports through its exit code, as gtest failures recorded in it would not reach
    // the parent: 0 for success, 3 for a saved value it could not read, 10 plus the number of
    // errors for a wrong count, and this value to ask for a skip.
    constexpr int kCannotDropPrivileges = 77;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        storage_test::TempDir dir;
        {
            auto store = eng::SqliteKeyValueStore::Open(dir.Path() / "progress.db").store;
            ASSERT_NE(store, nullptr);
            store->SetInt("Starter Pack", 3);
            ASSERT_TRUE(store->Save());
        }
        // Taken after the scope above has closed the store, so the bytes are those of a finished
        // file.
        const std::string before = ReadFile(dir.Path() / "progress.db");
        fs::permissions(dir.Path() / "progress.db", c.fileMode);
        fs::permissions(dir.Path(), c.dirMode);
        const pid_t child = fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            constexpr uid_t kNobody = 65534;
            // The group goes first, since a process that has given up root may no longer change
            // it. _exit leaves without running destructors, so the child does not destroy its copy
            // of the temporary directory.
            if (geteuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) _exit(kCannotDropPrivileges);
            eng::RecordingLogSink log;
            std::unique_ptr<eng::KeyValueStore> store = eng::OpenPersistentStore(dir.Path());
            if (c.keepsSavedValues && store->GetInt("Starter Pack") != 3) _exit(3);
            // The single error allowed covers the open and these 2000 saves together.
            for (int i = 0; i < 2000; ++i) {
                store->SetInt("TotalNumberOfCompleted", i);
                store->Save();
            }
            // Waits for the writer, so that errors it logs late are in the count taken next.
            store->Flush();
            const int errors = log.ErrorCount();
            if (errors != 1)
                for (const eng::LogEntry& e : log.Entries()) std::fprintf(stderr, "logged: %s\n", e.text.c_str());
            // The cap keeps the code at 110 or less, within the 8 bits of an exit status. Two
            // errors, for example, give 12.
            _exit(errors == 1 ? 0 : 10 + std::min(errors, 100));
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // Access is restored before the exit status is judged, so an early return from a failed
        // check does not leave a locked directory behind.
        fs::permissions(dir.Path(), fs::perms::owner_all);
        fs::permissions(dir.Path() / "progress.db", fs::perms::owner_read | fs::perms::owner_write);
        ASSERT_TRUE(WIFEXITED(status));
        // Returns from the whole test, so the remaining cases are skipped too.
        if (WEXITSTATUS(status) == kCannotDropPrivileges) GTEST_SKIP() << "running as root and cannot become nobody";
        EXPECT_NE(WEXITSTATUS(status), 3) << "the saved value could not be read";
        EXPECT_EQ(WEXITSTATUS(status), 0) << "errors logged: " << WEXITSTATUS(status) - 10;
        EXPECT_EQ(ReadFile(dir.Path() / "progress.db"), before) << "the saved progress was changed";
    }
}

// A child process saves, then is killed before it can close the file.
TEST_F(SqliteStoreTest, SavedValueSurvivesTheProcessBeingKilled) {
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        // Opened after the fork, because an SQLite connection must not be carried across one.
        std::unique_ptr<eng::SqliteKeyValueStore> store = OpenPersistent();
        if (!store) _exit(2);
        store->SetInt("Starter Pack", 7);
        store->Save();
        // Without waiting here, the kill could arrive before the commit and the test would fail by
        // chance.
        if (!store->Flush()) _exit(3);
        // Not handed to Save(), so it has to be missing when the parent lists the keys.
        store->SetInt("unsaved", 1);
        kill(getpid(), SIGKILL);
        _exit(4);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "child exited with " << WEXITSTATUS(status);
    ASSERT_EQ(WTERMSIG(status), SIGKILL);
    // The write-ahead log was never folded back by a clean close.
    EXPECT_TRUE(fs::exists(m_dir.Path() / "progress.db-wal"));

    eng::RecordingLogSink log;
    auto store = OpenPersistent();
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->Keys(), Strings{"Starter Pack"});
    EXPECT_EQ(store->GetInt("Starter Pack"), 7);
    EXPECT_EQ(log.ErrorCount(), 0);
}

// The player's progress under a process killed at any moment while it saves,
// many times over. A child saves as fast as it can: each batch sets a counter
// and its mirror together, and every eighth save it flushes and tells the
// parent which counter is now durable. The parent kills it at a seeded moment.
// A save is lost when a counter the child was told was durable is not there;
// the file is corrupt when it does not open cleanly or holds half a batch.
TEST(SqliteStoreKill, KillsWhileSavingLoseNoDurableSaveAndCorruptNothing) {
    constexpr int kRuns = 24;
    eng::Random random(2024);
    // Tallied over the runs and judged after the loop, so one bad run does not hide the results of
    // the others.
    int lost = 0, corrupt = 0, inFlight = 0;
    for (int run = 0; run < kRuns; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        storage_test::TempDir dir;
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t child = fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            close(fds[0]);
            eng::Log::SetStderrEnabled(false);
            std::unique_ptr<eng::KeyValueStore> store = eng::OpenPersistentStore(dir.Path());
            if (!dynamic_cast<eng::SqliteKeyValueStore*>(store.get())) _exit(2);
            for (int i = 1; i < 10'000'000; ++i) {
                // Set in one batch, so the two sum to zero in any whole commit: after i = 9 the
                // file holds 9 and -9. A different sum means a torn batch.
                store->SetInt("counter", i);
                store->SetInt("mirror", -i);
                store->SetInt("key " + std::to_string(i % 40), i);
                store->Save();
                // The order of the conditions matters: the number is sent after Flush() has
                // reported success, so what the parent reads is known to be on disk. A failed
                // flush sends nothing and the loop goes on.
                if (i % 8 == 0 && store->Flush() && write(fds[1], &i, sizeof i) != sizeof i) _exit(3);
            }
            _exit(4);
        }
        // The parent has to drop its copy of the write end, or the read loop below would wait
        // forever for the end of the pipe once the child is dead.
        close(fds[1]);
        // Between 15 and 90 milliseconds. The delays are seeded, but where in a save the kill
        // lands still depends on scheduling.
        usleep(static_cast<useconds_t>(random.Range(15'000, 90'000)));
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "child exited with " << WEXITSTATUS(status);
        int durable = 0;
        // Drains what the child had sent and keeps the last number. It stays 0 if the child was
        // killed before its first report.
        for (int n = 0; read(fds[0], &n, sizeof n) == sizeof n;) durable = n;
        close(fds[0]);

        eng::RecordingLogSink log;
        std::unique_ptr<eng::KeyValueStore> store = eng::OpenPersistentStore(dir.Path());
        // A clean open means a file-backed store, no logged error and nothing moved aside.
        // Checking the type matters because a memory store would also answer the reads below.
        const bool opened = dynamic_cast<eng::SqliteKeyValueStore*>(store.get()) && log.ErrorCount() == 0 &&
                            MovedAsideFiles(dir.Path()).empty();
        // If the kill came before the first commit, both keys read as 0 and the run counts as
        // neither corrupt nor lost.
        const int counter = store->GetInt("counter");
        if (!opened || store->GetInt("mirror") != -counter) ++corrupt;
        // With 16 reported as durable, a counter of 15 in the file is a lost save, 16 is exact,
        // and 19 means later saves got through without having been reported.
        if (counter < durable) ++lost;
        if (counter > durable) ++inFlight;
    }
    EXPECT_EQ(lost, 0);
    EXPECT_EQ(corrupt, 0);
    // Most kills land with saves handed over and not yet flushed.
    RecordProperty("saves_past_the_last_flush", inFlight);
}

} // namespace
