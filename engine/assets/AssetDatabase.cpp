/*
 * Loads named data assets from JSON and finds them by name. Each directory or text is remembered
 * as a source, which lets Reload replay them in order. A load parses its files and creates the
 * assets through registered factories, then reads their fields, then calls OnLoaded, so types must
 * be registered before the load that uses them. Problems are logged and counted while the
 * remaining files and assets carry on.
 */
#include "engine/assets/AssetDatabase.h"

#include "engine/assets/ReadContext.h"
#include "engine/base/Log.h"

#include <algorithm>
#include <cstdlib>
#include <cxxabi.h>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

namespace eng {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// "[json.exception.parse_error.101] parse error at line 2, column 5: ..." without the bracketed id.
std::string ParseErrorText(const json::parse_error& e) {
    std::string_view text = e.what();
    if (const auto close = text.find("] "); close != std::string_view::npos) text.remove_prefix(close + 2);
    return std::string(text);
}

// Ties a created asset to its JSON until the read pass. node and source point into data owned by
// one LoadFiles call or its caller, so entries must not outlive that call.
struct Pending {
    const json* node;
    const std::string* source;
    DataAsset* asset;
};

} // namespace

AssetDatabase::AssetDatabase() = default;
AssetDatabase::~AssetDatabase() = default;

void AssetDatabase::RegisterFactory(std::string typeName, const std::type_info& type, Factory factory) {
    if (typeName.empty()) {
        Log::Error("Asset type registered with an empty name: " + TypeNameOf(type));
        return;
    }
    // A repeated name keeps the first factory. The name is copied into the map, because the error
    // message and the move below still need it.
    if (!m_factories.try_emplace(typeName, factory).second) {
        Log::Error("Asset type registered twice: " + typeName);
        return;
    }
    // A C++ type registered under two names keeps the first one for messages, though both names
    // can create it.
    m_registeredNames.try_emplace(std::type_index(type), std::move(typeName));
}

int AssetDatabase::LoadDirectory(const std::filesystem::path& dir) {
    // Recorded before loading and kept even when loading fails, so a directory missing now is
    // tried again by Reload.
    m_sources.push_back({true, dir, {}, dir.generic_string()});
    return LoadSource(m_sources.back());
}

int AssetDatabase::LoadText(std::string_view json, std::string_view sourceName) {
    // Keeps its own copy of the text, so Reload does not depend on the caller's buffer.
    m_sources.push_back({false, {}, std::string(json), std::string(sourceName)});
    return LoadSource(m_sources.back());
}

// Destroys every asset, so pointers from earlier lookups dangle afterwards and must be fetched
// again. Directories are listed and read anew, while text sources are parsed from the stored copy.
int AssetDatabase::Reload() {
    m_byName.clear();
    m_assets.clear();
    m_unnamed.clear();
    int errors = 0;
    for (const Source& source : m_sources) errors += LoadSource(source);
    return errors;
}

int AssetDatabase::LoadSource(const Source& source) {
    if (!source.isDirectory) return LoadFiles({{source.name, source.text}});

    std::error_code ec;
    if (!fs::is_directory(source.directory, ec)) {
        Log::Error("Asset directory not found: " + source.name);
        return 1;
    }
    int errors = 0;
    std::vector<fs::path> paths;
    // A listing error ends the loop, but the files found up to then are still loaded. The separate
    // typeError keeps one entry with an unreadable status from ending the listing.
    for (fs::recursive_directory_iterator it(source.directory, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        if (it->path().extension() == ".json" && it->is_regular_file(typeError)) paths.push_back(it->path());
    }
    if (ec) {
        Log::Error(source.name + ": cannot list the directory: " + ec.message());
        ++errors;
    }
    // Directory iteration has no specified order. Sorting fixes the load order and with it which
    // of two assets with the same name is kept.
    std::sort(paths.begin(), paths.end());

    std::vector<File> files;
    for (const fs::path& path : paths) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        // An empty file sets the fail state on text, not on in, so it passes the check below and
        // is reported by the parser.
        if (in) text << in.rdbuf();
        if (!in) {
            Log::Error(path.generic_string() + ": cannot read the file");
            ++errors;
            continue;
        }
        files.push_back({path.generic_string(), std::move(text).str()});
    }
    return errors + LoadFiles(files);
}

int AssetDatabase::LoadFiles(const std::vector<File>& files) {
    int errors = 0;
    std::vector<json> documents;
    // Pending entries may point at a root object inside this vector. With room for one document
    // per file, push_back never reallocates and those pointers hold.
    documents.reserve(files.size());
    std::vector<Pending> pending;

    // Checks one node and creates its asset without reading any fields, as other assets may not
    // exist yet. The where argument places the message within the file, such as "assets[2]: ", and
    // is empty for a file that is a single asset.
    auto create = [&](const json& node, const std::string& source, const std::string& where) {
        auto fail = [&](const std::string& message) {
            Log::Error(source + ": " + where + message);
            ++errors;
        };
        if (!node.is_object()) return fail("expected an asset object");
        const auto type = node.find("type");
        if (type == node.end() || !type->is_string()) return fail("missing \"type\" (the asset's type name)");
        const auto name = node.find("name");
        if (name == node.end() || !name->is_string() || name->get_ref<const std::string&>().empty())
            return fail("missing \"name\" (the asset's unique name)");
        const std::string& typeName = type->get_ref<const std::string&>();
        const std::string& assetName = name->get_ref<const std::string&>();
        const auto factory = m_factories.find(typeName);
        if (factory == m_factories.end()) return fail("asset '" + assetName + "': unknown type '" + typeName + "'");
        std::unique_ptr<DataAsset> asset = factory->second();
        DataAsset* raw = asset.get();
        // raw was taken before ownership moves to the database. Adopt logs its own refusal, so
        // only the count goes up here.
        if (Adopt(std::move(asset), assetName, typeName, source, where))
            pending.push_back({&node, &source, raw});
        else
            ++errors;
    };

    for (const File& file : files) {
        try {
            // The arguments mean no callback, exceptions on parse errors, and comments in the file
            // ignored.
            documents.push_back(json::parse(file.text, nullptr, true, true));
        } catch (const json::parse_error& e) {
            Log::Error(file.name + ": " + ParseErrorText(e));
            ++errors;
            continue;
        } catch (const json::exception& e) { // a number out of range, say
            Log::Error(file.name + ": " + e.what());
            ++errors;
            continue;
        }
        const json& root = documents.back();
        // For a root that is not an object, end() merely gives list a value; the first branch
        // below handles that case before list is used.
        const auto list = root.is_object() ? root.find("assets") : root.end();
        if (!root.is_object()) {
            Log::Error(file.name + ": expected an asset object or {\"assets\": [...]}");
            ++errors;
        } else if (list == root.end()) {
            create(root, file.name, "");
        } else if (!list->is_array()) {
            Log::Error(file.name + ": \"assets\" must be an array of asset objects");
            ++errors;
        } else {
            for (std::size_t i = 0; i < list->size(); ++i)
                create((*list)[i], file.name, "assets[" + std::to_string(i) + "]: ");
        }
    }

    // Starts only when the assets of all files are registered, so a lookup during Read succeeds
    // whatever the file order, even for two assets that name each other.
    for (const Pending& p : pending) {
        detail::ReadContext context;
        context.database = this;
        context.source = *p.source;
        context.assetName = p.asset->Name();
        p.asset->Read(AssetReader(&context, p.node, ""));
        errors += context.errors;
        // Compares each object the reader visited with the keys it asked for, so a misspelt field
        // shows up. These are warnings and do not add to the error count.
        for (const auto& visited : context.objects) {
            const json& object = *static_cast<const json*>(visited.node);
            for (auto it = object.begin(); it != object.end(); ++it) {
                const std::string& key = it.key();
                // The creation step consumed these two keys, not Read. Inside nested objects they
                // get no exemption.
                if (visited.path.empty() && (key == "type" || key == "name")) continue;
                if (!visited.usedKeys.contains(key))
                    Log::Warning(context.source + ": asset '" + context.assetName + "': unknown key '" + visited.path +
                                 key + "'");
            }
        }
    }

    // A pass of its own, so the whole load has been read before the first OnLoaded runs. Assets
    // whose Read reported errors are called too.
    for (const Pending& p : pending) p.asset->OnLoaded();
    return errors;
}

// Takes ownership in either case. A refused asset goes to m_unnamed, where no lookup finds it but
// pointers to it stay valid until Reload.
bool AssetDatabase::Adopt(std::unique_ptr<DataAsset> asset, std::string name, std::string typeName,
                          std::string_view source, std::string_view where) {
    asset->m_name = std::move(name);
    asset->m_typeName = std::move(typeName);
    // Refers to the string inside the asset, which stays in place when the unique_ptr is moved
    // below.
    const std::string& assetName = asset->m_name;
    std::string problem;
    if (assetName.empty())
        problem = "an asset needs a name";
    else if (const auto taken = m_byName.find(assetName); taken != m_byName.end())
        problem = "duplicate asset name '" + assetName + "', already defined in " + m_assets[taken->second].source;
    if (!problem.empty()) {
        Log::Error(std::string(source) + ": " + std::string(where) + problem);
        m_unnamed.push_back(std::move(asset));
        return false;
    }
    // Stores the index the asset is about to get, so this must run before the push_back; the first
    // asset gets 0.
    m_byName.emplace(assetName, m_assets.size());
    m_assets.push_back({std::move(asset), std::string(source)});
    return true;
}

DataAsset* AssetDatabase::Lookup(std::string_view name) const {
    const auto it = m_byName.find(name);
    return it == m_byName.end() ? nullptr : m_assets[it->second].asset.get();
}

// For callers to whom a missing asset is an error; Lookup stays silent.
DataAsset* AssetDatabase::FindLogged(std::string_view name) const {
    DataAsset* found = Lookup(name);
    if (!found) Log::Error("Asset not found: " + std::string(name));
    return found;
}

// Prefers the name used in asset files, then the readable C++ name, and falls back to the raw type
// name if demangling fails.
std::string AssetDatabase::TypeNameOf(const std::type_info& type) const {
    if (const auto it = m_registeredNames.find(std::type_index(type)); it != m_registeredNames.end()) return it->second;
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : type.name();
    // The demangler allocates its result with malloc; free also accepts the null it returns on
    // failure.
    std::free(demangled);
    return name;
}

void AssetDatabase::ReportWrongType(const DataAsset& found, const std::type_info& wanted) const {
    Log::Error("Asset " + found.Name() + " is a " + found.TypeName() + ", not a " + TypeNameOf(wanted));
}

} // namespace eng
