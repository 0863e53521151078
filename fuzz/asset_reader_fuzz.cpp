// Authored asset JSON on arbitrary bytes: the database loads what it can and
// counts errors; an asset type asks for every kind of field, nested objects
// and references, the way game assets do.
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/AssetReader.h"
#include "engine/base/Log.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

class FuzzAsset final : public eng::DataAsset {
public:
    void Read(const eng::AssetReader& reader) override { ReadAll(reader, 0); }

private:
    void ReadAll(const eng::AssetReader& reader, int depth) {
        reader.Has("a");
        reader.Bool("b");
        reader.Int("i");
        reader.Float("f");
        reader.String("s");
        reader.Vec2("v2");
        reader.Vec3("v3");
        reader.Color("c");
        reader.Quat("q");
        reader.FloatArray("fa");
        reader.IntArray("ia");
        reader.StringArray("sa");
        reader.Asset<FuzzAsset>("ref");
        reader.AssetArray<FuzzAsset>("refs");
        if (depth > 4) return;
        ReadAll(reader.Object("o"), depth + 1);
        const std::size_t count = reader.ArraySize("list");
        for (std::size_t k = 0; k < count && k < 8; ++k) ReadAll(reader.ObjectAt("list", k), depth + 1);
        reader.ObjectAt("list", count); // past the end
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        eng::Log::SetStderrEnabled(false);
        return true;
    }();
    (void)quiet;
    eng::AssetDatabase database;
    database.RegisterType<FuzzAsset>("Fuzz");
    database.LoadText(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.json");
    database.Find<FuzzAsset>("x");
    database.Reload();
    return 0;
}
