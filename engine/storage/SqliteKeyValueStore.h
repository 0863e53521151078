#pragma once
// A KeyValueStore kept in one SQLite database file (table kv(key TEXT PRIMARY
// KEY, value INTEGER)). Every value is read into memory when the file is
// opened; reads never touch the file.
//
// Saving runs off the caller's thread. Save() hands the pending changes to the
// store's writer thread and returns at once; the writer commits each batch in
// one transaction, in WAL mode with synchronous=FULL, so a batch whose commit
// has completed survives the process being killed (or the power failing).
// Batches are committed in the order they were handed over, each whole or not
// at all; batches handed over while the writer is busy are merged into one.
// Flush() waits until everything handed over is durable. The destructor waits
// for the last commit too; changes never handed over by Save() are dropped.
//
// A commit that fails keeps its changes for the next Save() or Flush() to
// retry. The first failure of a run is logged as one error, on the caller's
// thread, by the next Save() or Flush(); the failures after it (a read-only
// file, a full disk) log nothing until a commit gets through.
//
// The store's calls are for one thread (the main thread); only the writer runs
// beside it. Only one store should have a file open at a time: each store
// trusts its own in-memory copy and does not see changes made by another.
#include "engine/storage/KeyValueStore.h"

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace eng {

class SqliteKeyValueStore final : public KeyValueStore {
public:
    enum class OpenFault {
        None,
        // The file is there but is not a usable store: not a database, damaged,
        // a different schema, or a value that is not a 32-bit integer.
        Corrupt,
        // The file cannot be opened or set up (missing directory, no
        // permission, locked, I/O error); its contents may well be fine.
        Unavailable,
    };
    struct OpenResult {
        std::unique_ptr<SqliteKeyValueStore> store; // null unless fault is None
        OpenFault fault = OpenFault::None;
        std::string reason; // what went wrong, for the log
    };

    // Opens `file`, creating an empty store if it does not exist (its directory
    // must exist). Logs nothing: the caller decides what a fault means.
    static OpenResult Open(const std::filesystem::path& file);

    ~SqliteKeyValueStore() override;
    SqliteKeyValueStore(const SqliteKeyValueStore&) = delete;
    SqliteKeyValueStore& operator=(const SqliteKeyValueStore&) = delete;

    bool HasKey(std::string_view key) const override;
    int GetInt(std::string_view key, int defaultValue = 0) const override;
    void SetInt(std::string_view key, int value) override;
    void DeleteAll() override;
    bool Save() override;
    bool Flush() override;
    std::vector<std::string> Keys() const override;

    const std::filesystem::path& File() const { return m_file; }
    // True while changes are waiting to be handed over by Save(). Whether
    // those handed over are durable yet is Flush()'s to say.
    bool HasPendingChanges() const { return !m_pending.Empty(); }

private:
    // Changes in the order they apply: the clear, if any, then the sets.
    struct Batch {
        bool clear = false;
        std::map<std::string, int, std::less<>> sets;
        bool Empty() const { return !clear && sets.empty(); }
    };
    static void MergeInto(Batch& older, Batch&& newer);

    explicit SqliteKeyValueStore(std::filesystem::path file);
    OpenFault Load(std::string& reason);
    void RunWriter();
    bool Commit(const Batch& batch); // writer thread only
    // Asks the writer for one more pass; returns the pass to wait for.
    std::uint64_t RequestPass(); // m_mutex held
    // Logs the start or the end of a run of failed commits (caller's thread).
    void ReportFailures(std::unique_lock<std::mutex>& lock);

    std::filesystem::path m_file;
    sqlite3* m_db = nullptr; // the writer's once it runs
    sqlite3_stmt* m_upsert = nullptr;
    sqlite3_stmt* m_deleteAll = nullptr;
    std::map<std::string, int, std::less<>> m_values;
    Batch m_pending; // not yet handed over

    // Shared with the writer, under m_mutex.
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;     // the writer: a pass is asked for, or stop
    std::condition_variable m_passDone; // the caller: a pass has ended
    Batch m_handedOver;                 // handed over, not yet taken by the writer
    std::uint64_t m_passesAsked = 0;
    std::uint64_t m_passesDone = 0;
    bool m_lastCommitFailed = false;
    std::uint64_t m_failureRuns = 0; // runs of failed commits begun
    std::string m_failure;           // why the latest run began
    bool m_stop = false;

    std::uint64_t m_failureRunsReported = 0; // caller's thread
    bool m_failureReported = false;          // a run is logged and has not ended
    std::thread m_writer;
};

} // namespace eng
