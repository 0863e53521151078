#pragma once
// The persistent store of the game's saved progress: 32-bit integers by string
// key. A store answers reads from memory; writes change memory and become
// pending until Save() hands them to persistent storage. Keys are arbitrary
// text (spaces, quotes, any UTF-8) and are compared byte for byte. Main thread
// only (a store may commit on a thread of its own behind these calls).
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class KeyValueStore {
public:
    virtual ~KeyValueStore() = default;

    virtual bool HasKey(std::string_view key) const = 0;
    // The value under `key`, or `defaultValue` when the key does not exist
    // (the key is not created).
    virtual int GetInt(std::string_view key, int defaultValue = 0) const = 0;
    virtual void SetInt(std::string_view key, int value) = 0;
    // Removes every key; pending until the next Save(), like SetInt.
    virtual void DeleteAll() = 0;
    // Hands every pending change to persistent storage and returns without
    // waiting for the disk: the changes become durable (they survive the
    // process being killed) once their commit completes, in the order they
    // were handed over. Returns false when the store knows its latest commit
    // failed; the changes are kept and the next Save() or Flush() retries. The
    // first of a run of failed commits logs an error, the rest stay quiet
    // until a commit succeeds.
    virtual bool Save() = 0;
    // Waits until every change handed over by Save() has been committed or
    // has failed to be; true when all of them are durable. Changes not yet
    // handed over are left pending. Used at quit and by tests.
    virtual bool Flush() { return true; }
    // Every existing key, in byte order.
    virtual std::vector<std::string> Keys() const = 0;
};

// A store that lives only as long as the process: for tests, and the fallback
// when no persistent store can be opened. Save() and Flush() always succeed.
class MemoryKeyValueStore final : public KeyValueStore {
public:
    bool HasKey(std::string_view key) const override;
    int GetInt(std::string_view key, int defaultValue = 0) const override;
    void SetInt(std::string_view key, int value) override;
    void DeleteAll() override;
    bool Save() override;
    std::vector<std::string> Keys() const override;

private:
    std::map<std::string, int, std::less<>> m_values;
};

// Opens the player's progress file `<dataDir>/progress.db`, creating the
// directory and the file if needed. Never returns null and never throws:
// - a file that is not a usable store (not a database, damaged, a different
//   schema, a value that is not a 32-bit integer) is logged as an error, renamed
//   to progress.db.corrupt-YYYYMMDD-HHMMSS (a counter is added if that name is
//   taken; nothing is deleted), and a fresh empty file takes its place;
// - if no file can be used (directory not writable, file locked or unreadable),
//   an error is logged, the existing file is left alone, and a
//   MemoryKeyValueStore is returned so play goes on without keeping progress.
std::unique_ptr<KeyValueStore> OpenPersistentStore(const std::filesystem::path& dataDir);

// The player's data directory: $XDG_DATA_HOME/pelmora when XDG_DATA_HOME is an
// absolute path, else $HOME/.local/share/pelmora (the home directory comes from
// the user database when HOME is unset or empty; with no home at all, the
// system temporary directory, with a warning). Does not create anything.
std::filesystem::path DefaultDataDirectory();

// The store all saved progress goes through: the one set by
// SetPersistentStore, else a process-wide MemoryKeyValueStore. Never fails.
KeyValueStore& PersistentStore();
// Makes `store` the persistent store; the caller keeps ownership and must
// reset it (nullptr) before destroying the store. nullptr returns to the
// process-wide memory store, which keeps whatever was written to it.
void SetPersistentStore(KeyValueStore* store);

} // namespace eng
