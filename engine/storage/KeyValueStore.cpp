/*
 * Keeps integers by key in a sorted map and holds the process-wide pointer that picks the store
 * for saved progress. The pointer sits in a function-local static, so it is ready whenever it is
 * first used.
 */
#include "engine/storage/KeyValueStore.h"

namespace eng {

bool MemoryKeyValueStore::HasKey(std::string_view key) const { return m_values.find(key) != m_values.end(); }

int MemoryKeyValueStore::GetInt(std::string_view key, int defaultValue) const {
    const auto it = m_values.find(key);
    return it == m_values.end() ? defaultValue : it->second;
}

void MemoryKeyValueStore::SetInt(std::string_view key, int value) {
    const auto it = m_values.find(key);
    if (it != m_values.end())
        it->second = value;
    else
        m_values.emplace(std::string(key), value);
}

void MemoryKeyValueStore::DeleteAll() { m_values.clear(); }

bool MemoryKeyValueStore::Save() { return true; }

std::vector<std::string> MemoryKeyValueStore::Keys() const {
    std::vector<std::string> keys;
    keys.reserve(m_values.size());
    for (const auto& [key, value] : m_values) keys.push_back(key);
    return keys;
}

namespace {

KeyValueStore*& CurrentStore() {
    static KeyValueStore* store = nullptr;
    return store;
}

} // namespace

KeyValueStore& PersistentStore() {
    // Built on the first call and kept until the process ends, so values written here reappear
    // once a store set in between is reset.
    static MemoryKeyValueStore fallback;
    KeyValueStore* store = CurrentStore();
    return store ? *store : fallback;
}

void SetPersistentStore(KeyValueStore* store) { CurrentStore() = store; }

} // namespace eng
