#pragma once
// Internal to engine/assets: the state an AssetReader shares with the load
// that created it. JSON values are held as `const void*` (a nlohmann::json
// owned by the load) so this header stays free of the JSON library.
#include <cstddef>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace eng {
class AssetDatabase;
}

namespace eng::detail {

struct ReadContext {
    struct VisitedObject {
        const void* node;
        std::string path; // key prefix in messages: "" or "faces[2]."
        std::unordered_set<std::string> usedKeys;
    };

    AssetDatabase* database = nullptr;
    std::string source;
    std::string assetName;
    int errors = 0;
    // The asset's own object first, then every nested object Read looked at.
    std::vector<VisitedObject> objects;
    std::unordered_map<const void*, std::size_t> objectIndex;

    VisitedObject& Visit(const void* node, const std::string& path) {
        auto [it, inserted] = objectIndex.try_emplace(node, objects.size());
        if (inserted) objects.push_back({node, path, {}});
        return objects[it->second];
    }
};

} // namespace eng::detail
