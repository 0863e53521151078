#pragma once
// A shared data asset: settings, a blackboard value, an event. Authors create
// assets as JSON under assets/; an AssetDatabase loads them once per run and
// owns them, so their run-time contents survive scene loads. Components hold
// plain pointers to assets: an asset lives until the database is reloaded or
// destroyed, which happens only between runs.
#include <string>

namespace eng {

class AssetDatabase;
class AssetReader;

class DataAsset {
public:
    DataAsset() = default;
    virtual ~DataAsset() = default;
    DataAsset(const DataAsset&) = delete;
    DataAsset& operator=(const DataAsset&) = delete;

    // Unique across every asset of the database, whatever its type.
    const std::string& Name() const { return m_name; }
    // The name the type was registered under ("FloatVariable"); for an
    // unregistered type made in code, the C++ class name.
    const std::string& TypeName() const { return m_typeName; }

    // Fills the authored fields from the asset's JSON object. Every asset of
    // the same load already exists when Read runs, so references resolve
    // whatever the file order, but a referenced asset may not have been read
    // yet: keep the pointer, do not look inside it here.
    virtual void Read(const AssetReader&) {}
    // Called once after every asset of the same load has been read, in load
    // order, and on an asset made in code right after it is made. Value
    // assets copy their initial value to their run-time value here.
    virtual void OnLoaded() {}

private:
    friend class AssetDatabase;
    std::string m_name;
    std::string m_typeName;
};

} // namespace eng
