#pragma once
#include <algorithm>
// Owns every shared data asset of a run and finds them by name.
//
// Authored assets are JSON files under a directory (assets/ in the game). A
// file holds one asset object
//     {"type": "FloatVariable", "name": "playerScale", "InitialValue": 1.5}
// or several: {"assets": [ {...}, {...} ]}. "type" names a registered type,
// "name" is unique across all assets of the database whatever their type, and
// the other keys are the asset's fields, read by its DataAsset::Read.
//
// One load (a LoadDirectory or LoadText call) runs in three passes: create
// every asset of every file, then Read each (so references between assets
// resolve whatever the file order), then OnLoaded on each in load order. Bad
// input never stops a load: a file that does not parse, an unknown type, a
// missing or duplicate name, a field of the wrong type each log an error that
// names the file, and the rest loads. The loads return their error count.
//
// Assets are owned by the database and keep their address until Reload or the
// database's destruction; components may keep pointers to them across scene
// loads. Main thread only.
#include "engine/assets/AssetReader.h"
#include "engine/assets/DataAsset.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

namespace eng {

class AssetDatabase {
public:
    AssetDatabase();
    ~AssetDatabase();
    AssetDatabase(const AssetDatabase&) = delete;
    AssetDatabase& operator=(const AssetDatabase&) = delete;

    // Makes `typeName` usable as "type" in authored files. Registrations are
    // kept by Reload. Registering a name twice logs an error and keeps the first.
    template <class T>
    void RegisterType(std::string typeName);

    // Loads every *.json file under `dir`, recursively, in sorted path order,
    // as one load. A missing directory is one error.
    int LoadDirectory(const std::filesystem::path& dir);
    // Loads one JSON text as one load; `sourceName` stands for the file name
    // in messages.
    int LoadText(std::string_view json, std::string_view sourceName);

    // The asset named `name`; null, with the error "Asset not found: NAME",
    // when there is none, and null with an error when it is not a T.
    template <class T>
    T* Find(std::string_view name) const;

    // An asset made in code (scene set-up, tests), findable like an authored
    // one. `setup`, if given, runs on it before OnLoaded, so a value asset can
    // be given its initial value. An empty or taken name logs an error; the
    // asset is still made and owned, but cannot be found.
    template <class T>
    T& Create(std::string name);
    template <class T, class Setup>
    T& Create(std::string name, Setup&& setup);

    // A new run: destroys every asset (those made in code too; pointers to
    // them dangle) and repeats every load made so far, in the same order,
    // reading the files again. Value assets are back at their initial values.
    // Returns the error count of the repeated loads.
    int Reload();

    // Number of findable assets.
    std::size_t Count() const { return m_byName.size(); }
    // Every findable asset that is a T, sorted by name.
    template <class T>
    std::vector<T*> FindAll() const {
        std::vector<std::pair<std::string_view, T*>> found;
        for (const auto& [name, entry] : m_byName)
            if (T* t = dynamic_cast<T*>(m_assets[entry].asset.get())) found.emplace_back(name, t);
        std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<T*> out;
        for (const auto& f : found) out.push_back(f.second);
        return out;
    }

private:
    friend class AssetReader;
    using Factory = std::unique_ptr<DataAsset> (*)();

    struct StringHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    template <class V>
    using NameMap = std::unordered_map<std::string, V, StringHash, std::equal_to<>>;

    struct Entry {
        std::unique_ptr<DataAsset> asset;
        std::string source;
    };
    struct Source {
        bool isDirectory = false;
        std::filesystem::path directory;
        std::string text;
        std::string name;
    };
    struct File {
        std::string name;
        std::string text;
    };

    void RegisterFactory(std::string typeName, const std::type_info& type, Factory factory);
    int LoadSource(const Source& source);
    int LoadFiles(const std::vector<File>& files);
    // Takes ownership; names the asset and makes it findable unless the name
    // is empty or taken. Returns false (after logging) when it is not findable.
    // `where` prefixes the message ("assets[2]: ").
    bool Adopt(std::unique_ptr<DataAsset> asset, std::string name, std::string typeName, std::string_view source,
               std::string_view where = {});
    DataAsset* Lookup(std::string_view name) const;
    DataAsset* FindLogged(std::string_view name) const;
    std::string TypeNameOf(const std::type_info& type) const;
    void ReportWrongType(const DataAsset& found, const std::type_info& wanted) const;

    NameMap<Factory> m_factories;
    std::unordered_map<std::type_index, std::string> m_registeredNames;
    std::vector<Entry> m_assets;   // in load order
    NameMap<std::size_t> m_byName; // index into m_assets
    std::vector<std::unique_ptr<DataAsset>> m_unnamed;
    std::vector<Source> m_sources;
};

template <class T>
void AssetDatabase::RegisterType(std::string typeName) {
    static_assert(std::is_base_of_v<DataAsset, T>, "an asset type must derive from DataAsset");
    static_assert(std::is_default_constructible_v<T>, "an asset type must be default-constructible");
    RegisterFactory(std::move(typeName), typeid(T),
                    []() -> std::unique_ptr<DataAsset> { return std::make_unique<T>(); });
}

template <class T>
T* AssetDatabase::Find(std::string_view name) const {
    static_assert(std::is_base_of_v<DataAsset, T>, "an asset type must derive from DataAsset");
    DataAsset* found = FindLogged(name);
    T* asset = dynamic_cast<T*>(found);
    if (found && !asset) ReportWrongType(*found, typeid(T));
    return asset;
}

template <class T>
T& AssetDatabase::Create(std::string name) {
    return Create<T>(std::move(name), [](T&) {});
}

template <class T, class Setup>
T& AssetDatabase::Create(std::string name, Setup&& setup) {
    static_assert(std::is_base_of_v<DataAsset, T>, "an asset type must derive from DataAsset");
    auto owned = std::make_unique<T>();
    T& asset = *owned;
    Adopt(std::move(owned), std::move(name), TypeNameOf(typeid(T)), "code");
    std::forward<Setup>(setup)(asset);
    asset.OnLoaded();
    return asset;
}

} // namespace eng
