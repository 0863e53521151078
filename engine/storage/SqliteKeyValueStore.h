#pragma once
// A KeyValueStore kept in one SQLite database file (table kv(key TEXT PRIMARY
// KEY, value INTEGER)). Every value is read into memory when the file is
// opened; reads never touch the file. Save() writes the pending changes in one
// transaction, in WAL mode with synchronous=FULL, so a value saved survives the
// process being killed (or the power failing) right after Save() returns.
// Changes not yet saved are dropped when the store is destroyed.
//
// A save that fails logs one error; the saves after it that fail too (a
// read-only file, a full disk) log nothing until one succeeds.
//
// Only one store should have a file open at a time: each store trusts its own
// in-memory copy and does not see changes made by another.
#include "engine/storage/KeyValueStore.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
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
    std::vector<std::string> Keys() const override;

    const std::filesystem::path& File() const { return m_file; }
    // True while changes are waiting for a successful Save().
    bool HasPendingChanges() const { return m_pendingClear || !m_pendingSets.empty(); }

private:
    explicit SqliteKeyValueStore(std::filesystem::path file);
    OpenFault Load(std::string& reason);
    bool WritePending();

    std::filesystem::path m_file;
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_upsert = nullptr;
    sqlite3_stmt* m_deleteAll = nullptr;
    std::map<std::string, int, std::less<>> m_values;
    std::map<std::string, int, std::less<>> m_pendingSets; // applied after the clear, if any
    bool m_pendingClear = false;
    bool m_failureReported = false; // since the last successful save
};

} // namespace eng
