/*
 * Loads a whole SQLite database into a map when it is opened, answers reads from that map, and
 * writes changes back on a thread of its own. Changes gather in m_pending, which only the calling
 * thread touches and which needs no lock. Save() merges them into m_handedOver under m_mutex and
 * wakes the writer, which takes that batch and commits it as one transaction with the mutex
 * released. A batch that fails goes back to m_handedOver. Passes of the writer are numbered, so
 * Flush() can ask for one and wait until it is done.
 */
#include "engine/storage/SqliteKeyValueStore.h"

#include "engine/base/Log.h"

#include <sqlite3.h>

#include <pwd.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <system_error>
#include <thread>
#include <utility>

namespace eng {
namespace fs = std::filesystem;

namespace {

using OpenFault = SqliteKeyValueStore::OpenFault;

// How long SQLite keeps trying for a lock held by another connection before it gives SQLITE_BUSY.
// Opening then reports Unavailable, and a commit counts as failed and is kept for a retry.
constexpr int kBusyTimeoutMs = 250;
constexpr const char* kStoreFileName = "progress.db";
// Files SQLite keeps beside a database; they belong to it and move with it.
constexpr const char* kCompanionSuffixes[] = {"-wal", "-shm", "-journal"};

struct StatementDeleter {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

// Result codes that mean the bytes of the file are not a store, as opposed to
// the file being out of reach.
bool IsCorruption(int rc) {
    // Extended result codes carry the primary code in the low byte: SQLITE_CORRUPT_INDEX is 779
    // (0x30B), and 0x30B & 0xff is 11, SQLITE_CORRUPT.
    const int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || primary == SQLITE_FORMAT;
}

int Prepare(sqlite3* db, const char* sql, Statement& statement) {
    sqlite3_stmt* raw = nullptr;
    const int rc = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
    // Finalizes the statement held before, so one holder can serve several queries in turn. After
    // an error raw is null and the holder ends up empty.
    statement.reset(raw);
    return rc;
}

std::string ColumnText(sqlite3_stmt* statement, int column) {
    // The text is fetched before its length because fetching may convert the value to UTF-8, and
    // the byte count must be that of the converted form. SQL NULL gives an empty string.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, column))) : std::string();
}

std::string Quoted(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out.append(1, '\'').append(text).append(1, '\'');
    return out;
}

bool Exists(const fs::path& path) {
    std::error_code ec;
    // Looks at the link itself, not its target, so a dangling symbolic link also counts as a name
    // already taken.
    return fs::exists(fs::symlink_status(path, ec));
}

fs::path WithSuffix(const fs::path& path, std::string_view suffix) {
    fs::path result = path;
    // Appends without a path separator, unlike /=: progress.db and -wal give progress.db-wal.
    result += suffix;
    return result;
}

std::string Timestamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

// Renames `file` and its companion files to a free name
// `<file>.corrupt-<timestamp>[-n]`. Never overwrites anything.
bool MoveAside(const fs::path& file, fs::path& aside, std::string& error) {
    const fs::path base = WithSuffix(file, ".corrupt-" + Timestamp());
    // Tries <base>, then <base>-2, <base>-3 and so on. A name is also taken when only a companion
    // of it exists, since rename would replace that file.
    for (int n = 1;; ++n) {
        std::string counter = std::to_string(n);
        counter.insert(counter.begin(), '-');
        aside = n == 1 ? base : WithSuffix(base, counter);
        bool taken = Exists(aside);
        for (const char* suffix : kCompanionSuffixes) taken = taken || Exists(WithSuffix(aside, suffix));
        if (!taken) break;
    }
    std::error_code ec;
    // The database goes first; if that fails, the companions stay beside it. Once ec is set no
    // further rename runs, so the first error is the one reported.
    fs::rename(file, aside, ec);
    for (const char* suffix : kCompanionSuffixes) {
        // A companion left behind would be replayed into the fresh store.
        if (!ec && Exists(WithSuffix(file, suffix)))
            fs::rename(WithSuffix(file, suffix), WithSuffix(aside, suffix), ec);
    }
    if (ec) error = ec.message();
    return !ec;
}

std::string HomeDirectory() {
    const char* home = std::getenv("HOME");
    if (home && *home) return home;
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when the system states no limit, and the fixed size is used instead. The
    // entry's strings point into this buffer, so the directory is copied into the returned string
    // before the buffer goes away.
    std::string buffer(size > 0 ? static_cast<std::size_t>(size) : 16384, '\0');
    passwd entry{};
    passwd* found = nullptr;
    // A user without an entry is not an error: the call returns 0 and leaves found null, so both
    // are tested.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
        return found->pw_dir;
    return {};
}

} // namespace

SqliteKeyValueStore::SqliteKeyValueStore(fs::path file) : m_file(std::move(file)) {}

// The writer uses the connection and both statements, so it is joined before they are released.
// Changes never handed over by Save() are dropped. A store that failed to open has no writer and
// skips straight to the release.
SqliteKeyValueStore::~SqliteKeyValueStore() {
    if (m_writer.joinable()) {
        // Quitting waits for the last commit: what Save() handed over is kept.
        Flush();
        {
            // Set under the mutex, so the writer cannot miss the flag between testing its wait
            // condition and going to sleep.
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_one();
        m_writer.join();
    }
    sqlite3_finalize(m_upsert);
    sqlite3_finalize(m_deleteAll);
    sqlite3_close_v2(m_db);
}

SqliteKeyValueStore::OpenResult SqliteKeyValueStore::Open(const fs::path& file) {
    OpenResult result;
    std::unique_ptr<SqliteKeyValueStore> store(new SqliteKeyValueStore(file));
    // Runs before the writer exists, so it needs no lock. On a fault the local store is destroyed
    // on return, which closes the database before the caller renames its files.
    result.fault = store->Load(result.reason);
    if (result.fault != OpenFault::None) return result;
    try {
        // The thread keeps a raw pointer to the store. Moving the unique_ptr into the result
        // leaves the object at the same address.
        store->m_writer = std::thread([raw = store.get()] { raw->RunWriter(); });
    } catch (const std::system_error& e) {
        result.fault = OpenFault::Unavailable;
        result.reason = std::string("cannot start the thread that writes progress: ") + e.what();
        return result;
    }
    result.store = std::move(store);
    return result;
}

OpenFault SqliteKeyValueStore::Load(std::string& reason) {
    const auto failed = [&](int rc) {
        // SQLite leaves no connection when it cannot allocate one; the text then comes from the
        // code alone.
        reason = m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(rc);
        return IsCorruption(rc) ? OpenFault::Corrupt : OpenFault::Unavailable;
    };
    const auto corrupt = [&](std::string what) {
        reason = std::move(what);
        return OpenFault::Corrupt;
    };

    int rc = sqlite3_open_v2(m_file.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) return failed(rc);
    sqlite3_extended_result_codes(m_db, 1);
    sqlite3_busy_timeout(m_db, kBusyTimeoutMs);

    Statement statement;
    // Opening does not read the file yet, so this is where bytes that are not a database first
    // show up. The check stops at the first problem and gives one row, either "ok" or a
    // description.
    if ((rc = Prepare(m_db, "PRAGMA integrity_check(1)", statement)) != SQLITE_OK) return failed(rc);
    if ((rc = sqlite3_step(statement.get())) != SQLITE_ROW) return failed(rc);
    if (const std::string verdict = ColumnText(statement.get(), 0); verdict != "ok")
        return corrupt("damaged database: " + verdict);

    // An empty database becomes a store; one that holds other tables is not ours.
    if ((rc = Prepare(m_db,
                      "SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'",
                      statement)) != SQLITE_OK)
        return failed(rc);
    // Other tables beside kv are accepted: {kv, notes} passes, {notes} alone is refused and named
    // in the reason. The loop runs to the end so that rc tells a finished query from a failed one.
    bool hasKv = false;
    std::string otherTable;
    while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW) {
        const std::string name = ColumnText(statement.get(), 0);
        if (name == "kv")
            hasKv = true;
        else if (otherTable.empty())
            otherTable = name;
    }
    if (rc != SQLITE_DONE) return failed(rc);
    if (!hasKv && !otherTable.empty())
        return corrupt("wrong schema: table " + Quoted(otherTable) + " and no table 'kv'");
    if (hasKv) {
        if ((rc = Prepare(m_db, "SELECT name, type, pk FROM pragma_table_info('kv') ORDER BY cid", statement)) !=
            SQLITE_OK)
            return failed(rc);
        // Spells the table out as text to compare in one step. The rows (key, TEXT, 1) and (value,
        // INTEGER, 0) give "key TEXT PRIMARY KEY, value INTEGER". Column order counts, letter case
        // does not.
        std::string columns;
        while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW) {
            if (!columns.empty()) columns += ", ";
            columns += ColumnText(statement.get(), 0) + " " + ColumnText(statement.get(), 1);
            if (sqlite3_column_int(statement.get(), 2) != 0) columns += " PRIMARY KEY";
        }
        if (rc != SQLITE_DONE) return failed(rc);
        if (sqlite3_stricmp(columns.c_str(), "key TEXT PRIMARY KEY, value INTEGER") != 0)
            return corrupt("wrong schema: table 'kv' has columns (" + columns + ")");

        if ((rc = Prepare(m_db, "SELECT key, value FROM kv", statement)) != SQLITE_OK) return failed(rc);
        while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW) {
            if (sqlite3_column_type(statement.get(), 0) != SQLITE_TEXT) return corrupt("a key is not text");
            std::string key = ColumnText(statement.get(), 0);
            const sqlite3_int64 value = sqlite3_column_int64(statement.get(), 1);
            // SQLite integers have 64 bits, so the range is checked before narrowing: 2147483648,
            // one past INT_MAX, makes the whole file Corrupt rather than wrapping to a negative
            // number.
            if (sqlite3_column_type(statement.get(), 1) != SQLITE_INTEGER || value < INT_MIN || value > INT_MAX)
                return corrupt("the value of key " + Quoted(key) + " is not a 32-bit integer");
            m_values.emplace(std::move(key), static_cast<int>(value));
        }
        if (rc != SQLITE_DONE) return failed(rc);
    }

    // Nothing has been written so far, so a file found unusable keeps its bytes.
    // WAL with synchronous=FULL syncs the log on every commit: a committed
    // transaction survives a crash or a power cut.
    if ((rc = Prepare(m_db, "PRAGMA journal_mode = WAL", statement)) != SQLITE_OK) return failed(rc);
    if ((rc = sqlite3_step(statement.get())) != SQLITE_ROW) return failed(rc);
    // When the switch is not possible, SQLite can answer with the mode still in force instead of
    // an error, so the returned name is what decides.
    if (const std::string mode = ColumnText(statement.get(), 0); mode != "wal") {
        reason = "could not switch to write-ahead logging (journal mode is " + mode + ")";
        return OpenFault::Unavailable;
    }
    // The query stopped at its first row and is still open; it is finalized before the connection
    // is used further.
    statement.reset();
    if ((rc = sqlite3_exec(m_db, "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr)) != SQLITE_OK)
        return failed(rc);
    if ((rc = sqlite3_exec(m_db, "CREATE TABLE IF NOT EXISTS kv(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL)",
                           nullptr, nullptr, nullptr)) != SQLITE_OK)
        return failed(rc);

    // Both statements are compiled once and reused by Commit() for the life of the store.
    // excluded.value is the value the conflicting insert tried to write.
    if ((rc = sqlite3_prepare_v2(m_db,
                                 "INSERT INTO kv(key, value) VALUES(?1, ?2) "
                                 "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                                 -1, &m_upsert, nullptr)) != SQLITE_OK)
        return failed(rc);
    if ((rc = sqlite3_prepare_v2(m_db, "DELETE FROM kv", -1, &m_deleteAll, nullptr)) != SQLITE_OK) return failed(rc);
    return OpenFault::None;
}

bool SqliteKeyValueStore::HasKey(std::string_view key) const { return m_values.find(key) != m_values.end(); }

int SqliteKeyValueStore::GetInt(std::string_view key, int defaultValue) const {
    const auto it = m_values.find(key);
    return it == m_values.end() ? defaultValue : it->second;
}

void SqliteKeyValueStore::SetInt(std::string_view key, int value) {
    const auto it = m_values.find(key);
    if (it != m_values.end() && it->second == value) return; // already on disk or on its way
    if (it != m_values.end())
        it->second = value;
    else
        m_values.emplace(std::string(key), value);
    // A batch holds one value per key, the latest: setting a key to 1 and then to 2 before Save()
    // writes only 2.
    const auto pending = m_pending.sets.find(key);
    if (pending != m_pending.sets.end())
        pending->second = value;
    else
        m_pending.sets.emplace(std::string(key), value);
}

// Sets queued earlier would be deleted anyway, so they are dropped; later ones join the same batch
// and are written after the delete. Setting a to 1, deleting all, then setting b to 2 leaves
// {clear, b=2}. m_values must be emptied too, or setting a key to its old value again would return
// early in SetInt and never be queued.
void SqliteKeyValueStore::DeleteAll() {
    m_values.clear();
    m_pending.sets.clear();
    m_pending.clear = true;
}

// Makes older equal to applying older and then newer. A newer batch that clears replaces the older
// one whole, since its delete would wipe those sets.
void SqliteKeyValueStore::MergeInto(Batch& older, Batch&& newer) {
    if (newer.clear) {
        older = std::move(newer);
        return;
    }
    if (older.Empty()) {
        older.sets = std::move(newer.sets);
        return;
    }
    // The newer value wins: {a=1, b=2} and {b=3} give {a=1, b=3}. A clear flag in older stays set,
    // so its delete still runs ahead of both groups of sets.
    for (auto& [key, value] : newer.sets) older.sets.insert_or_assign(key, value);
}

// Call with m_mutex held. The request is met once m_passesDone reaches the returned number; one
// run of the writer may meet several requests.
std::uint64_t SqliteKeyValueStore::RequestPass() {
    const std::uint64_t pass = ++m_passesAsked;
    m_wake.notify_one();
    return pass;
}

// Does not wait for the commit it asks for: the result tells how the latest finished commit went,
// so a failure usually shows in a later call.
bool SqliteKeyValueStore::Save() {
    std::unique_lock lock(m_mutex);
    if (!m_pending.Empty()) {
        MergeInto(m_handedOver, std::move(m_pending));
        // The batch must start afresh: a clear flag left set would make the next Save() delete
        // every key again.
        m_pending = Batch{};
        RequestPass();
    } else if (m_lastCommitFailed && !m_handedOver.Empty()) {
        RequestPass(); // nothing new, but the failed changes are retried
    }
    ReportFailures(lock);
    return !m_lastCommitFailed;
}

bool SqliteKeyValueStore::Flush() {
    std::unique_lock lock(m_mutex);
    // m_handedOver is also empty while the writer is busy with a batch it took, hence the second
    // test. Say pass 5 is running: this asks for pass 6 and waits for it. If 5 fails, its batch
    // comes back and 6 tries it once more; if 5 succeeds, 6 finds nothing to do.
    if (!m_handedOver.Empty() || m_passesDone < m_passesAsked) {
        const std::uint64_t pass = RequestPass();
        m_passDone.wait(lock, [&] { return m_passesDone >= pass; });
    }
    ReportFailures(lock);
    return m_handedOver.Empty() && !m_lastCommitFailed;
}

// Expects the lock held and returns with it held, but lets go of it while logging. The writer may
// finish a pass in that gap, so callers read the commit state after this call.
void SqliteKeyValueStore::ReportFailures(std::unique_lock<std::mutex>& lock) {
    // A store that cannot be written fails every commit the same way: say so
    // once, then stay quiet until a commit gets through again. The log is
    // written here, on the caller's thread, never by the writer.
    std::string message;
    bool recovered = false;
    // The writer counts runs of failures, not single failed commits. The first failure makes the
    // count 1 and is logged; a second in a row leaves it at 1 and stays quiet. A run that both
    // began and ended since the last call still logs its error, followed by the recovery.
    if (m_failureRuns > m_failureRunsReported) {
        m_failureRunsReported = m_failureRuns;
        if (!m_failureReported)
            message = "Could not save progress to " + m_file.string() + " (" + m_failure +
                      "); the changes are kept for the next save, and further failures are not logged until "
                      "one succeeds";
        m_failureReported = true;
    }
    if (m_failureReported && !m_lastCommitFailed) {
        m_failureReported = false;
        recovered = true;
    }
    if (message.empty() && !recovered) return;
    lock.unlock();
    if (!message.empty()) Log::Error(message);
    if (recovered) Log::Info("Progress is saved to " + m_file.string() + " again");
    lock.lock();
}

void SqliteKeyValueStore::RunWriter() {
    std::unique_lock lock(m_mutex);
    while (true) {
        // The condition is tested before sleeping, so requests made during a commit are picked up
        // at once.
        m_wake.wait(lock, [&] { return m_stop || m_passesDone < m_passesAsked; });
        if (m_stop) return;
        // Read under the same lock as the batch, so the batch holds everything handed over up to
        // this number. If passes 5 and 6 were both asked for, one commit serves them and
        // m_passesDone goes straight to 6.
        const std::uint64_t pass = m_passesAsked;
        Batch batch = std::move(m_handedOver);
        m_handedOver = Batch{};
        bool committed = true;
        std::string failure;
        if (!batch.Empty()) {
            // The commit may wait for the disk; without the lock held, Save() can hand over more
            // meanwhile.
            lock.unlock();
            committed = Commit(batch);
            if (!committed) {
                // The message is read before the rollback, which would replace it.
                failure = sqlite3_errmsg(m_db);
                // There may be no transaction left to undo: BEGIN itself can fail, and SQLite
                // rolls back by itself after some errors. Autocommit is on again in both cases.
                if (!sqlite3_get_autocommit(m_db)) sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
            }
            lock.lock();
        }
        if (!committed) {
            // Kept for a retry, beneath whatever was handed over meanwhile.
            MergeInto(batch, std::move(m_handedOver));
            m_handedOver = std::move(batch);
            if (!m_lastCommitFailed) {
                ++m_failureRuns;
                m_failure = std::move(failure);
            }
        }
        m_lastCommitFailed = !committed;
        // Set after the outcome and the returned batch are in place, so a waiting Flush() sees the
        // result of this very pass.
        m_passesDone = pass;
        m_passDone.notify_all();
    }
}

// Writes the batch in one transaction, so the file gets all of it or nothing. A false return can
// leave the transaction open; RunWriter rolls it back.
bool SqliteKeyValueStore::Commit(const Batch& batch) {
    // IMMEDIATE takes the write lock up front, so a competing writer shows up here and not halfway
    // through the batch.
    if (sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return false;
    if (batch.clear) {
        const int rc = sqlite3_step(m_deleteAll);
        // Reset even after a failure, so the statement is ready for the next pass.
        sqlite3_reset(m_deleteAll);
        if (rc != SQLITE_DONE) return false;
    }
    for (const auto& [key, value] : batch.sets) {
        // SQLITE_STATIC makes SQLite use the key's bytes without copying them. The batch outlives
        // the step, and the bindings are cleared before the loop moves on.
        sqlite3_bind_text64(m_upsert, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
        sqlite3_bind_int(m_upsert, 2, value);
        const int rc = sqlite3_step(m_upsert);
        sqlite3_reset(m_upsert);
        sqlite3_clear_bindings(m_upsert);
        if (rc != SQLITE_DONE) return false;
    }
    return sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
}

std::vector<std::string> SqliteKeyValueStore::Keys() const {
    std::vector<std::string> keys;
    keys.reserve(m_values.size());
    for (const auto& [key, value] : m_values) keys.push_back(key);
    return keys;
}

std::unique_ptr<KeyValueStore> OpenPersistentStore(const fs::path& dataDir) {
    const std::string notKept = "; progress will not be kept this session";
    std::error_code ec;
    fs::create_directories(dataDir, ec);
    if (ec) {
        Log::Error("Cannot create the data directory " + dataDir.string() + " (" + ec.message() + ")" + notKept);
        return std::make_unique<MemoryKeyValueStore>();
    }
    const fs::path file = dataDir / kStoreFileName;
    SqliteKeyValueStore::OpenResult opened = SqliteKeyValueStore::Open(file);
    // The store is a member of a local, so it is not moved implicitly, and a unique_ptr cannot be
    // copied.
    if (opened.fault == OpenFault::None) return std::move(opened.store);
    if (opened.fault == OpenFault::Unavailable) {
        Log::Error("Cannot open saved progress " + file.string() + " (" + opened.reason + ")" + notKept);
        return std::make_unique<MemoryKeyValueStore>();
    }

    // Only a Corrupt file gets this far. One that is locked or unreadable returned above and keeps
    // its name, since its contents may be good.
    fs::path aside;
    std::string moveError;
    if (!MoveAside(file, aside, moveError)) {
        Log::Error("Saved progress " + file.string() + " is unusable (" + opened.reason +
                   ") and could not be moved aside (" + moveError + ")" + notKept);
        return std::make_unique<MemoryKeyValueStore>();
    }
    Log::Error("Saved progress " + file.string() + " is unusable (" + opened.reason + "); moved it to " +
               aside.string() + " and starting from a fresh store");
    // Tried once more only: if the fresh file fails for whatever reason, play goes on in memory.
    SqliteKeyValueStore::OpenResult fresh = SqliteKeyValueStore::Open(file);
    if (fresh.fault == OpenFault::None) return std::move(fresh.store);
    Log::Error("Cannot create saved progress " + file.string() + " (" + fresh.reason + ")" + notKept);
    return std::make_unique<MemoryKeyValueStore>();
}

fs::path DefaultDataDirectory() {
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome && *dataHome && fs::path(dataHome).is_absolute()) return fs::path(dataHome) / "pelmora";
    const std::string home = HomeDirectory();
    if (!home.empty()) return fs::path(home) / ".local" / "share" / "pelmora";
    std::error_code ec;
    const fs::path temp = fs::temp_directory_path(ec);
    Log::Warning("No home directory; saved progress goes to the temporary directory");
    // temp_directory_path fails when, for example, TMPDIR names something that is not a directory;
    // /tmp is used then.
    return (ec ? fs::path("/tmp") : temp) / "pelmora";
}

} // namespace eng
