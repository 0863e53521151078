/*
 * Converts the fields of an authored JSON object to C++ values and reports the ones that do not
 * fit. Getters fetch through Value, which records the key as used, then check the JSON type and
 * either convert or go to WrongType and return a fallback. Messages funnel into Error, which adds
 * to the count in the shared ReadContext. Object and ObjectAt hand out further views on the same
 * context with a longer path, so nested keys and errors end up in one place. A view without a
 * context gets null from Value, which makes its getters fall back silently.
 */
#include "engine/assets/AssetReader.h"

#include "engine/assets/AssetDatabase.h"
#include "engine/assets/ReadContext.h"
#include "engine/base/Log.h"

#include <climits>
#include <cmath>
#include <optional>

#include <nlohmann/json.hpp>

namespace eng {
namespace {

using nlohmann::json;

// Undoes the type erasure that keeps the JSON library out of the headers. The pointer must be
// non-null and point to a nlohmann::json, since the cast checks nothing.
const json& Json(const void* value) { return *static_cast<const json*>(value); }

// Words the "got ..." half of a type error. Arrays include their length, so a vec3 written with
// two components reads "expected [x, y, z], got an array of 2".
std::string Describe(const json& value) {
    switch (value.type()) {
    case json::value_t::null: return "null";
    case json::value_t::boolean: return "a boolean";
    case json::value_t::string: return "a string";
    case json::value_t::array: return "an array of " + std::to_string(value.size());
    case json::value_t::object: return "an object";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
    case json::value_t::number_float: return "the number " + value.dump();
    default: return value.type_name();
    }
}

// Accepts a number only if an int holds it exactly: 3 and 3.0 pass, 2.5 and 3000000000 give
// nullopt. Unsigned values are tested first because is_number_integer is true for them too, and
// reading a huge one as int64 could wrap it into the accepted range.
std::optional<int> ToInt(const json& value) {
    if (value.is_number_unsigned()) {
        const auto u = value.get<std::uint64_t>();
        if (u <= static_cast<std::uint64_t>(INT_MAX)) return static_cast<int>(u);
    } else if (value.is_number_integer()) {
        const auto i = value.get<std::int64_t>();
        if (i >= INT_MIN && i <= INT_MAX) return static_cast<int>(i);
    } else if (value.is_number_float()) {
        // Tools sometimes write whole numbers as 3.0; accept those.
        const double d = value.get<double>();
        // The finite and range tests must come before the cast, because converting a double that
        // does not fit an int is undefined behaviour.
        if (std::isfinite(d) && d == std::floor(d) && d >= INT_MIN && d <= INT_MAX) return static_cast<int>(d);
    }
    return std::nullopt;
}

// Reads an array of between minCount and maxCount numbers into `out`; returns
// the count, or 0 when the value does not fit.
std::size_t ToFloats(const json& value, std::size_t minCount, std::size_t maxCount, float* out) {
    // The size is checked before anything is written, so `out` needs room for maxCount floats and
    // no more. A non-number further on returns 0 with `out` partly filled; callers must then
    // ignore its contents.
    if (!value.is_array() || value.size() < minCount || value.size() > maxCount) return 0;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (!value[i].is_number()) return 0;
        out[i] = value[i].get<float>();
    }
    return value.size();
}

} // namespace

AssetReader::AssetReader(detail::ReadContext* context, const void* node, std::string path)
    : m_context(context), m_node(node), m_path(std::move(path)) {
    // Registers the object as soon as a view on it exists, so a nested object that Read opens
    // without asking for a key is still listed, with no used keys.
    if (m_context) m_context->Visit(m_node, m_path);
}

// Callers can't tell a missing key from a null one, and need not. A non-null result also proves
// that m_context is set, which the asset lookups below rely on.
const void* AssetReader::Value(std::string_view key) const {
    if (!m_context) return nullptr;
    // The key is recorded before the lookup, so a key whose value is null or of the wrong type
    // still counts as used. The reference from Visit is used at once because a later Visit may
    // grow the vector and move its elements.
    m_context->Visit(m_node, m_path).usedKeys.emplace(key);
    const json& object = Json(m_node);
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) return nullptr;
    return &*it;
}

// Joins the view's path and the key: path "faces[2]." with key "size" is reported as
// 'faces[2].size'. On an empty view the message is logged without file and asset, and nothing is
// counted.
void AssetReader::Error(std::string_view key, std::string_view message) const {
    std::string text;
    if (m_context) text = m_context->source + ": asset '" + m_context->assetName + "': ";
    text += "key '" + m_path + std::string(key) + "': " + std::string(message);
    Log::Error(text);
    if (m_context) ++m_context->errors;
}

// `value` must be non-null, as Describe reads it; getters call this after their null check.
void AssetReader::WrongType(std::string_view key, std::string_view expected, const void* value) const {
    Error(key, "expected " + std::string(expected) + ", got " + Describe(Json(value)));
}

AssetDatabase* AssetReader::Database() const { return m_context ? m_context->database : nullptr; }
// This view and the one from AssetName point into strings of the context, so copy them if they
// must outlive the load.
std::string_view AssetReader::SourceName() const { return m_context ? m_context->source : std::string_view(); }
std::string_view AssetReader::AssetName() const { return m_context ? m_context->assetName : std::string_view(); }

// True for a value of any type except null, so a later getter may still report an error for the
// same key.
bool AssetReader::Has(std::string_view key) const { return Value(key) != nullptr; }

bool AssetReader::Bool(std::string_view key, bool def) const {
    const void* value = Value(key);
    if (!value) return def;
    if (Json(value).is_boolean()) return Json(value).get<bool>();
    WrongType(key, "true or false", value);
    return def;
}

int AssetReader::Int(std::string_view key, int def) const {
    const void* value = Value(key);
    if (!value) return def;
    if (const auto i = ToInt(Json(value))) return *i;
    WrongType(key, "a 32-bit integer", value);
    return def;
}

float AssetReader::Float(std::string_view key, float def) const {
    const void* value = Value(key);
    if (!value) return def;
    if (Json(value).is_number()) return Json(value).get<float>();
    WrongType(key, "a number", value);
    return def;
}

std::string AssetReader::String(std::string_view key, std::string def) const {
    const void* value = Value(key);
    if (!value) return def;
    if (Json(value).is_string()) return Json(value).get<std::string>();
    WrongType(key, "a string", value);
    return def;
}

glm::vec2 AssetReader::Vec2(std::string_view key, glm::vec2 def) const {
    const void* value = Value(key);
    if (!value) return def;
    float f[2];
    if (ToFloats(Json(value), 2, 2, f)) return {f[0], f[1]};
    WrongType(key, "[x, y]", value);
    return def;
}

glm::vec3 AssetReader::Vec3(std::string_view key, glm::vec3 def) const {
    const void* value = Value(key);
    if (!value) return def;
    float f[3];
    if (ToFloats(Json(value), 3, 3, f)) return {f[0], f[1], f[2]};
    WrongType(key, "[x, y, z]", value);
    return def;
}

glm::vec4 AssetReader::Color(std::string_view key, glm::vec4 def) const {
    const void* value = Value(key);
    if (!value) return def;
    // Alpha is preset to 1 and ToFloats writes just the components present, so [1, 0, 0] becomes
    // (1, 0, 0, 1).
    float f[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    if (ToFloats(Json(value), 3, 4, f)) return {f[0], f[1], f[2], f[3]};
    WrongType(key, "[r, g, b] or [r, g, b, a]", value);
    return def;
}

glm::quat AssetReader::Quat(std::string_view key, glm::quat def) const {
    const void* value = Value(key);
    if (!value) return def;
    float f[4];
    // The glm constructor takes w first while the file has it last: [0, 0, 0, 1] becomes quat(1,
    // 0, 0, 0), the identity.
    if (ToFloats(Json(value), 4, 4, f)) return glm::quat(f[3], f[0], f[1], f[2]);
    WrongType(key, "[x, y, z, w]", value);
    return def;
}

std::vector<float> AssetReader::FloatArray(std::string_view key) const {
    const void* value = Value(key);
    if (!value) return {};
    const json& array = Json(value);
    if (array.is_array()) {
        std::vector<float> out;
        for (const json& element : array) {
            // Stopping early leaves `out` shorter than the array, which the size comparison below
            // detects: [1, "a", 3] stops at size 1 against 3 and is rejected whole. An empty array
            // compares 0 with 0 and is returned without an error.
            if (!element.is_number()) break;
            out.push_back(element.get<float>());
        }
        if (out.size() == array.size()) return out;
    }
    WrongType(key, "an array of numbers", value);
    return {};
}

std::vector<int> AssetReader::IntArray(std::string_view key) const {
    const void* value = Value(key);
    if (!value) return {};
    const json& array = Json(value);
    if (array.is_array()) {
        std::vector<int> out;
        for (const json& element : array) {
            // Elements follow the same rule as Int, so [1, 2.0] is accepted and [1, 2.5] is
            // rejected.
            const auto i = ToInt(element);
            if (!i) break;
            out.push_back(*i);
        }
        if (out.size() == array.size()) return out;
    }
    WrongType(key, "an array of 32-bit integers", value);
    return {};
}

std::vector<std::string> AssetReader::StringArray(std::string_view key) const {
    const void* value = Value(key);
    if (!value) return {};
    const json& array = Json(value);
    if (array.is_array()) {
        std::vector<std::string> out;
        for (const json& element : array) {
            if (!element.is_string()) break;
            out.push_back(element.get<std::string>());
        }
        if (out.size() == array.size()) return out;
    }
    WrongType(key, "an array of strings", value);
    return {};
}

// Gives the loop bound for ObjectAt; with 0 for a missing or unsuitable value, such a loop simply
// does not run.
std::size_t AssetReader::ArraySize(std::string_view key) const {
    const void* value = Value(key);
    if (!value) return 0;
    if (Json(value).is_array()) return Json(value).size();
    WrongType(key, "an array", value);
    return 0;
}

AssetReader AssetReader::ObjectAt(std::string_view key, std::size_t i) const {
    const void* value = Value(key);
    if (!value) return {};
    const json& array = Json(value);
    if (!array.is_array()) {
        WrongType(key, "an array of objects", value);
        return {};
    }
    // The index becomes part of the key, so errors about an element name it, such as 'faces[2]',
    // instead of the whole array.
    const std::string elementKey = std::string(key) + "[" + std::to_string(i) + "]";
    if (i >= array.size()) {
        Error(elementKey, "index out of range, the array has " + std::to_string(array.size()));
        return {};
    }
    if (!array[i].is_object()) {
        WrongType(elementKey, "an object", &array[i]);
        return {};
    }
    // The new view points into the parent's JSON and copies nothing. Its path grows with depth:
    // "faces[2]." followed by key "edges" and index 0 gives "faces[2].edges[0].".
    return AssetReader(m_context, &array[i], m_path + elementKey + ".");
}

AssetReader AssetReader::Object(std::string_view key) const {
    const void* value = Value(key);
    if (!value) return {};
    if (!Json(value).is_object()) {
        WrongType(key, "an object", value);
        return {};
    }
    // The trailing dot makes the path a ready prefix: key "duration" in object "tone" is reported
    // as 'tone.duration'.
    return AssetReader(m_context, value, m_path + std::string(key) + ".");
}

// Checks that the name exists but not the asset's type; the Asset template does that with a
// dynamic_cast on the result.
DataAsset* AssetReader::ResolveAsset(std::string_view key) const {
    const void* value = Value(key);
    if (!value) return nullptr;
    if (!Json(value).is_string()) {
        WrongType(key, "an asset name", value);
        return nullptr;
    }
    const std::string& name = Json(value).get_ref<const std::string&>();
    // An empty name means no reference, like null, and is not an error.
    if (name.empty()) return nullptr;
    DataAsset* found = m_context->database->Lookup(name);
    if (!found) Error(key, "no asset named '" + name + "'");
    return found;
}

// Bad entries are logged and skipped, so the result can be shorter than the array and its
// positions need not match the authored ones: with assets "a" and "b", ["a", 5, "b"] gives two
// pointers and an error for element 1.
std::vector<DataAsset*> AssetReader::ResolveAssetArray(std::string_view key) const {
    const void* value = Value(key);
    if (!value) return {};
    const json& array = Json(value);
    if (!array.is_array()) {
        WrongType(key, "an array of asset names", value);
        return {};
    }
    std::vector<DataAsset*> found;
    for (std::size_t i = 0; i < array.size(); ++i) {
        const json& element = array[i];
        const std::string elementKey = std::string(key) + "[" + std::to_string(i) + "]";
        if (!element.is_string()) {
            WrongType(elementKey, "an asset name", &element);
            continue;
        }
        const std::string& name = element.get_ref<const std::string&>();
        if (DataAsset* asset = m_context->database->Lookup(name))
            found.push_back(asset);
        else
            Error(elementKey, "no asset named '" + name + "'");
    }
    return found;
}

// Needs a view with a context. The callers guarantee it, since `found` came from a lookup through
// that context's database.
void AssetReader::ReportWrongAssetType(std::string_view keyPath, const DataAsset& found,
                                       const std::type_info& wanted) const {
    Error(keyPath, "asset '" + found.Name() + "' is a " + found.TypeName() + ", not a " +
                       m_context->database->TypeNameOf(wanted));
}

} // namespace eng
