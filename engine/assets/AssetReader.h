#pragma once
// A read-only view of one JSON object of an authored asset, handed to
// DataAsset::Read. It is valid only during that call.
//
// Every getter returns its default when the key is missing or its value is
// null, silently: an authored asset may leave any field unset. When the value
// has the wrong type (a string where a number is expected, a vec3 with two
// components, 2.5 for an int) the getter logs an error naming the file, the
// asset and the key, counts it against the load, and returns the default.
// Keys the asset never asks for (never passed to a getter or to Has) are
// reported as warnings after Read, since they are usually misspelt fields.
#include "engine/assets/DataAsset.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace eng {

namespace detail {
struct ReadContext;
}

class AssetReader {
public:
    // An empty view: Has is false and every getter returns its default.
    AssetReader() = default;

    bool Has(std::string_view key) const;

    bool Bool(std::string_view key, bool def = false) const;
    int Int(std::string_view key, int def = 0) const;
    float Float(std::string_view key, float def = 0.0f) const;
    std::string String(std::string_view key, std::string def = {}) const;
    glm::vec2 Vec2(std::string_view key, glm::vec2 def = glm::vec2(0.0f)) const;
    glm::vec3 Vec3(std::string_view key, glm::vec3 def = glm::vec3(0.0f)) const;
    // [r, g, b, a] or [r, g, b] with alpha 1.
    glm::vec4 Color(std::string_view key, glm::vec4 def = glm::vec4(1.0f)) const;
    // [x, y, z, w], as authored (not normalised).
    glm::quat Quat(std::string_view key, glm::quat def = glm::quat(1.0f, 0.0f, 0.0f, 0.0f)) const;

    // Empty when missing; empty, with an error, when any element has the wrong type.
    std::vector<float> FloatArray(std::string_view key) const;
    std::vector<int> IntArray(std::string_view key) const;
    std::vector<std::string> StringArray(std::string_view key) const;

    // Length of the array under `key`; 0 when missing or not an array.
    std::size_t ArraySize(std::string_view key) const;
    // Element i of the array of objects under `key`; an empty view (with an
    // error) when out of range or not an object.
    AssetReader ObjectAt(std::string_view key, std::size_t i) const;
    // The object under `key`; an empty view when missing.
    AssetReader Object(std::string_view key) const;

    // The value is another asset's name, resolved through the database. Null
    // when missing; null with an error when no asset has that name or it is
    // not a T.
    template <class T>
    T* Asset(std::string_view key) const;
    // An array of asset names; entries that do not resolve to a T are logged
    // and left out.
    template <class T>
    std::vector<T*> AssetArray(std::string_view key) const;

    // The database being loaded; null for an empty view.
    AssetDatabase* Database() const;
    // The file (or source name) and asset being read, for the asset's own messages.
    std::string_view SourceName() const;
    std::string_view AssetName() const;
    // Logs an error naming the file, asset and key, and counts it against the load.
    void Error(std::string_view key, std::string_view message) const;

private:
    friend class AssetDatabase;
    AssetReader(detail::ReadContext* context, const void* node, std::string path);

    // The JSON value under `key`, null when the key is missing or null. Marks
    // the key as used.
    const void* Value(std::string_view key) const;
    void WrongType(std::string_view key, std::string_view expected, const void* value) const;
    DataAsset* ResolveAsset(std::string_view key) const;
    std::vector<DataAsset*> ResolveAssetArray(std::string_view key) const;
    void ReportWrongAssetType(std::string_view keyPath, const DataAsset& found, const std::type_info& wanted) const;

    detail::ReadContext* m_context = nullptr;
    const void* m_node = nullptr; // a JSON object owned by the load in progress
    std::string m_path;           // "" for the asset's own object, "faces[2]." for a nested one
};

template <class T>
T* AssetReader::Asset(std::string_view key) const {
    static_assert(std::is_base_of_v<DataAsset, T>, "an asset reference must name a DataAsset type");
    DataAsset* found = ResolveAsset(key);
    T* asset = dynamic_cast<T*>(found);
    if (found && !asset) ReportWrongAssetType(key, *found, typeid(T));
    return asset;
}

template <class T>
std::vector<T*> AssetReader::AssetArray(std::string_view key) const {
    static_assert(std::is_base_of_v<DataAsset, T>, "an asset reference must name a DataAsset type");
    std::vector<T*> assets;
    for (DataAsset* found : ResolveAssetArray(key)) {
        if (T* asset = dynamic_cast<T*>(found))
            assets.push_back(asset);
        else
            ReportWrongAssetType(key, *found, typeid(T));
    }
    return assets;
}

} // namespace eng
