// The key-value store opening arbitrary bytes as its database file, as a
// damaged or hand-edited save would be: it must open, or refuse with a
// fault and a reason, never crash; an opened store must read and save.
#include "engine/storage/SqliteKeyValueStore.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fs::path dir = fs::temp_directory_path() / ("pelmora_fuzz_kv_" + std::to_string(::getpid()));
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir);
    const fs::path file = dir / "progress.db";
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    {
        eng::SqliteKeyValueStore::OpenResult opened = eng::SqliteKeyValueStore::Open(file);
        if (!opened.store) {
            if (opened.fault == eng::SqliteKeyValueStore::OpenFault::None || opened.reason.empty()) std::abort();
        } else {
            for (const std::string& key : opened.store->Keys()) opened.store->GetInt(key);
            opened.store->SetInt("fuzz", 1);
            opened.store->Save();
        }
    }
    fs::remove_all(dir, ec);
    return 0;
}
