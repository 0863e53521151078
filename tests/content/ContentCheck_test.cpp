// The content check on the game's own assets, and on a small fixture spoilt
// one way at a time.
#include "content/ContentCheck.h"
#include "engine/assets/AssetRoot.h"
#include "engine/base/Log.h"
#include "engine/mesh/MeshGenerators.h"
#include "engine/mesh/ModelLoader.h"
#include "scenes/SceneAssets.h"
#include "tools/models/Models.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Trailing newlines are dropped first, then the text after the newline before them is returned.
// For "a\nb\n" the last other character is at 2 and the newline before it at 1, so one character
// from 2 is taken: "b". Without an earlier newline the line starts at 0, and empty text gives an
// empty string.
std::string LastLine(const std::string& text) {
    const std::size_t end = text.find_last_not_of('\n');
    const std::size_t start = text.rfind('\n', end);
    return text.substr(start == std::string::npos ? 0 : start + 1,
                       end - (start == std::string::npos ? 0 : start + 1) + 1);
}

// No real count is -1, so a closing line that failed to parse also fails the comparisons made with
// these fields.
struct Summary {
    int packs = -1, objects = -1, shapes = -1, errors = -1;
};

// The closing line's counts; all -1 unless it has exactly the promised form.
Summary ParseSummary(const std::string& line) {
    // sscanf alone is too lenient: it skips extra blanks, takes "errors=00" and ignores whatever
    // follows the last number.
    Summary s;
    if (std::sscanf(line.c_str(), "content: packs=%d objects=%d tutorial_shapes=%d errors=%d", &s.packs, &s.objects,
                    &s.shapes, &s.errors) != 4)
        return {};
    // Building the line again from the four numbers and comparing it catches that: "errors=0 done"
    // converts four values, but the rebuilt line ends at "errors=0".
    const std::string again = "content: packs=" + std::to_string(s.packs) + " objects=" + std::to_string(s.objects) +
                              " tutorial_shapes=" + std::to_string(s.shapes) + " errors=" + std::to_string(s.errors);
    return again == line ? s : Summary{};
}

TEST(ContentCheck, TheGamesAssetsHaveNoFaults) {
    // Made before the check runs, so that errors logged while the assets load are counted too and
    // not only those in the report.
    eng::RecordingLogSink log;
    std::ostringstream out;
    const int errors = content::ValidateContent(eng::AssetRoot(), out);
    const std::string text = out.str();
    // The whole report is printed on a failure, since a count alone would not say which asset is
    // at fault.
    EXPECT_EQ(errors, 0) << text;
    EXPECT_EQ(text.find("FAULTS"), std::string::npos) << text;
    // Warnings do not raise the error count (see the open tent in EachFaultIsReported), so they
    // have to be looked for in the text.
    EXPECT_EQ(text.find("warnings"), std::string::npos) << text;
    EXPECT_EQ(log.ErrorCount(), 0);

    // Packs and objects have lower bounds, so content can be added without touching this test; the
    // number of tutorial shapes is fixed and must match exactly.
    const Summary summary = ParseSummary(LastLine(text));
    EXPECT_GE(summary.packs, 2) << LastLine(text);
    EXPECT_GE(summary.objects, 24);
    EXPECT_EQ(summary.shapes, content::kTutorialShapeCount);
    EXPECT_EQ(summary.errors, 0);
}

// A missing scene asset names the file to restore: each one the scenes look
// up is authored, with its type, in the file the check names for it.
TEST(ContentCheck, EachSceneAssetIsAuthoredInTheFileItsMessageNames) {
    for (const scenes::SceneAsset& wanted : scenes::SceneAssets()) {
        SCOPED_TRACE(std::string(wanted.name));
        // An empty answer means that the check could not tell the user which file to restore.
        const std::string_view file = content::ShippedFileOf(wanted.name);
        ASSERT_FALSE(file.empty());
        std::ifstream in(eng::AssetRoot() / file);
        // Parsed without exceptions and with comments allowed. A file that is missing or malformed
        // gives a discarded value, which the next line turns into a failure with the file's name.
        const json document = json::parse(in, nullptr, false, true);
        ASSERT_FALSE(document.is_discarded()) << file;
        // An asset file holds either a list under "assets" or one asset as the whole document; the
        // single one is wrapped in an array so that both are searched the same way.
        const json nodes = document.contains("assets") ? document["assets"] : json::array({document});
        // Name and type must match in the same node. A node lacking either key yields "" for it
        // and is passed over.
        const auto authored = std::find_if(nodes.begin(), nodes.end(), [&](const json& node) {
            return node.value("name", "") == wanted.name && node.value("type", "") == wanted.type;
        });
        EXPECT_NE(authored, nodes.end()) << file;
    }
}

// A small asset directory: two packs ("Alpha" with gem and tent, "Beta" with
// star), the tutorial settings and the models they name.
class Fixture {
public:
    std::map<std::string, json> files;       // relative path -> asset JSON
    std::map<std::string, eng::Mesh> models; // file name under models/ -> mesh

    // The names must agree across three places: a model's asset name, the MeshObject of the object
    // showing it, and the object names listed by the packs. Tests spoil the result through Asset,
    // files, models and copied before calling Check.
    Fixture() {
        files["models/models.json"] = {{"assets", json::array()}};
        // Keeps the order of TutorialModels, because the check expects a certain shape at each
        // index.
        json tutorial = json::array();
        for (const auto& model : tools::models::TutorialModels()) {
            AddModel(model.name, model.name + ".gltf", model.mesh);
            tutorial.push_back(model.name);
        }
        // Asset names get the prefix "model_" to match what Object writes into MeshObject, while
        // the mesh file keeps the bare name: model_gem is in gem.gltf.
        for (const auto& model : tools::models::StarterPackModels())
            if (model.name == "gem" || model.name == "tent" || model.name == "star")
                AddModel("model_" + model.name, model.name + ".gltf", model.mesh);

        // The last argument is the object's slot in its pack's list below, counted from 0 in each
        // pack; gem and star can therefore both be 0.
        files["objects/gem.json"] = Object("gem", "Gem", "Alpha", 0);
        files["objects/tent.json"] = Object("tent", "Tent", "Alpha", 1);
        files["objects/star.json"] = Object("star", "Star", "Beta", 0);
        files["packs/alpha.json"] = Pack("alpha", "Alpha", 0, {"object_gem", "object_tent"});
        files["packs/beta.json"] = Pack("beta", "Beta", 1, {"object_star"});
        files["settings/TutorialSettings.json"] = {
            {"type", "SO_TutorialSettings"},  {"name", "TutorialSettings"},
            {"TutorialMeshes", tutorial},     {"TutorialMeshColor", {0.3, 0.7, 0.9, 1}},
            {"SkyColor", {0.6, 0.8, 0.9, 1}}, {"GroundColor", {0.3, 0.4, 0.5, 1}}};
    }

    // Everything is derived from a few words: "gem" gives the asset object_gem showing model_gem,
    // and the key "Alpha" gives the pack name "Alpha Pack". The colours lie within [0, 1] and the
    // rotation has length 1, so each passes until a test changes it.
    static json Object(const std::string& model, const std::string& title, const std::string& sku, int number) {
        return {{"type", "SO_SceneObject"},
                {"name", "object_" + model},
                {"MeshObject", "model_" + model},
                {"ObjectName", title},
                {"SkyColor", {0.5, 0.7, 0.9, 1}},
                {"EndSkyColor", {0.4, 0.7, 1, 1}},
                {"GroundColor", {0.2, 0.3, 0.2, 1}},
                {"MeshColor", {0.9, 0.3, 0.2, 1}},
                {"MeshStartColor", {0.8, 0.7, 0.7, 1}},
                {"AmbientSound", 1},
                {"GrabableModelScale", 1},
                {"ForwardRotation", {0, 0, 0, 1}},
                {"ObjectNumber", number},
                {"PackName", sku + " Pack"},
                {"PackSKU", sku}};
    }

    // The order of `objects` is the slot order, which each object's ObjectNumber has to repeat.
    static json Pack(const std::string& name, const std::string& sku, int number, std::vector<std::string> objects) {
        return {{"type", "SO_ObjectPack"}, {"name", "pack_" + name}, {"PackName", sku + " Pack"},
                {"PackSKU", sku},          {"PackNumber", number},   {"SceneObjects", objects}};
    }

    // Returns a reference, so a test edits the asset in place. A mistyped path throws from at()
    // where operator[] would quietly add an empty asset.
    json& Asset(const std::string& file) { return files.at(file); }

    // A "Model" asset for models/<file>; without a mesh the file is not written.
    void AddModel(const std::string& asset, const std::string& file, const eng::Mesh* mesh) {
        // The asset is listed below in either case, so a null mesh gives an asset whose file does
        // not exist.
        if (mesh) models[file] = *mesh;
        files["models/models.json"]["assets"].push_back({{"type", "Model"}, {"name", asset}, {"file", file}});
    }
    void AddModel(const std::string& asset, const std::string& file, const eng::Mesh& mesh) {
        AddModel(asset, file, &mesh);
    }

    // What the start-up and the puzzle scene read besides packs, objects and
    // the tutorial, copied from the game's own assets.
    std::vector<std::string> copied = {
        "core", "fonts", "puzzle", "settings/SceneStarter.json", "settings/ObjectSceneSettings.json", "sounds", "menu"};

    // Writes the directory, checks it and returns the report.
    std::string Check(const std::string& dirName, int* errors) const {
        // The steps run in order: clear, copy the game's files, write the JSON, write the meshes,
        // check, remove. The fixture itself stays unchanged.
        const fs::path dir = fs::temp_directory_path() / dirName;
        // Clears what an interrupted run may have left; a stale file could hide a missing asset or
        // make the copy fail.
        fs::remove_all(dir);
        for (const std::string& part : copied) {
            // fs::copy does not create missing parents: "settings/SceneStarter.json" needs
            // settings/ to exist first.
            fs::create_directories((dir / part).parent_path());
            fs::copy(eng::AssetRoot() / part, dir / part, fs::copy_options::recursive);
        }
        // Written after the copying, since fs::copy without an overwrite option fails on a file
        // that is already there.
        for (const auto& [file, asset] : files) {
            fs::create_directories((dir / file).parent_path());
            // The temporary stream closes at the end of the statement, so the file is complete
            // before the check reads it.
            std::ofstream(dir / file) << asset.dump(2);
        }
        // The folder models/ exists by now, made above for models/models.json.
        for (const auto& [file, mesh] : models) {
            std::string error;
            EXPECT_TRUE(eng::SaveGltf(mesh, dir / "models" / file, &error)) << error;
        }
        eng::RecordingLogSink quiet;
        std::ostringstream out;
        *errors = content::ValidateContent(dir, out);
        // The report is already held in `out`, so the directory can go before the caller looks at
        // any result.
        fs::remove_all(dir);
        return out.str();
    }
};

// The process id keeps test runs going on at the same time out of each other's directories; the
// test name separates uses within one process.
std::string FixtureDir(const std::string& test) { return "pelmora_content_" + std::to_string(::getpid()) + "_" + test; }

// The baseline for EachFaultIsReported: as the untouched fixture has no faults, an error found
// there comes from the change that its case made.
TEST(ContentCheck, TheFixtureAloneHasNoFaults) {
    Fixture fixture;
    int errors = -1;
    const std::string text = fixture.Check(FixtureDir("clean"), &errors);
    EXPECT_EQ(errors, 0) << text;
    EXPECT_EQ(LastLine(text), "content: packs=2 objects=3 tutorial_shapes=6 errors=0") << text;
}

TEST(ContentCheck, EachFaultIsReported) {
    // `message` has to appear somewhere in the report of a fixture changed by `spoil`. `error` is
    // false where the finding is only a warning and the count must stay 0.
    struct Case {
        const char* what;
        std::function<void(Fixture&)> spoil;
        const char* message;
        bool error = true;
    };
    // Messages that begin with the object's name also pin its slot and its triangle and vertex
    // counts; the shorter ones pin only the finding.
    const Case cases[] = {
        {"slot and ObjectNumber disagree", [](Fixture& f) { f.Asset("objects/tent.json")["ObjectNumber"] = 5; },
         "object_tent \"Tent\": pack \"Alpha\" slot 1, 10 triangles, 7 vertices: FAULTS: ObjectNumber 5 but in slot 1"},
        {"object keyed to another pack", [](Fixture& f) { f.Asset("objects/tent.json")["PackSKU"] = "Beta"; },
         "PackSKU \"Beta\" but its pack's is \"Alpha\""},
        {"object in no pack",
         [](Fixture& f) {
             // Borrows the star's mesh, so no new model is needed. Number 1 would be the next slot
             // in Beta, but no pack lists the object.
             json extra = Fixture::Object("star", "Extra", "Beta", 1);
             // Object has named it object_star, which is taken by the real star.
             extra["name"] = "object_extra";
             f.files["objects/extra.json"] = extra;
         },
         "object_extra \"Extra\": in no pack, 20 triangles, 12 vertices: FAULTS: in no pack"},
        {"object in two packs", [](Fixture& f) { f.Asset("packs/beta.json")["SceneObjects"].push_back("object_gem"); },
         "in 2 pack slots"},
        {"pack naming no object",
         [](Fixture& f) { f.Asset("packs/alpha.json")["SceneObjects"].push_back("object_nowhere"); },
         "1 SceneObjects name no puzzle object"},
        {"two packs with one key", [](Fixture& f) { f.Asset("packs/beta.json")["PackSKU"] = "Alpha"; },
         "PackSKU \"Alpha\" is also pack_alpha's"},
        {"two packs with one number", [](Fixture& f) { f.Asset("packs/beta.json")["PackNumber"] = 0; },
         "PackNumber 0 is also pack_alpha's"},
        {"two objects with one name", [](Fixture& f) { f.Asset("objects/star.json")["ObjectName"] = "Gem"; },
         "ObjectName \"Gem\" is also object_gem's"},
        {"colour out of range",
         [](Fixture& f) {
             // Only the first component, 1.2, is out of range.
             f.Asset("objects/gem.json")["MeshColor"] = {1.2, 0, 0, 1};
         },
         "MeshColor has a component outside [0, 1]"},
        {"rotation of the wrong length",
         [](Fixture& f) {
             // Four components are present, but the quaternion's length is 2.
             f.Asset("objects/gem.json")["ForwardRotation"] = {0, 0, 0, 2};
         },
         "ForwardRotation is not a unit quaternion"},
        {"model not welded", [](Fixture& f) { f.models["gem.gltf"] = eng::MakeFlatShaded(f.models["gem.gltf"]); },
         "object_gem \"Gem\": pack \"Alpha\" slot 0, 8 triangles, 24 vertices: FAULTS: not welded"},
        {"model with a degenerate triangle",
         [](Fixture& f) {
             // Two corners are the same vertex, so the triangle has no area.
             f.models["gem.gltf"].indices.insert(f.models["gem.gltf"].indices.end(), {0, 1, 1});
         },
         "1 degenerate triangles"},
        {"model with a repeated triangle",
         [](Fixture& f) {
             // Repeats the first triangle. The braces copy the three values before insert runs, so
             // it does no harm if the vector reallocates.
             auto& indices = f.models["gem.gltf"].indices;
             indices.insert(indices.end(), {indices[0], indices[1], indices[2]});
         },
         "1 duplicate triangles"},
        {"model too small for a puzzle",
         [](Fixture& f) { f.Asset("objects/tent.json")["MeshObject"] = "tutorial_triangle"; },
         "1 triangles (a puzzle object has 8 to 300)"},
        {"model too large for a puzzle",
         [](Fixture& f) {
             // Adds a model of its own and points the tent at it; the message is matched without
             // the triangle count.
             f.AddModel("model_big", "big.gltf", eng::MakeClosedMesh(400));
             f.Asset("objects/tent.json")["MeshObject"] = "model_big";
         },
         "triangles (a puzzle object has 8 to 300)"},
        {"model file missing",
         [](Fixture& f) {
             // A null pointer selects the overload that lists the asset without writing a mesh.
             f.AddModel("model_missing", "missing.gltf", nullptr);
             f.Asset("objects/star.json")["MeshObject"] = "model_missing";
         },
         "model model_missing does not load"},
        {"model open where the object is solid",
         [](Fixture& f) { f.models["tent.gltf"].indices.resize(f.models["tent.gltf"].indices.size() - 3); },
         "OK (warnings: not closed: 3 open edges)", false},
        {"tutorial shapes out of order",
         [](Fixture& f) {
             // Puts the square at index 0, where the triangle belongs.
             auto& shapes = f.Asset("settings/TutorialSettings.json")["TutorialMeshes"];
             std::swap(shapes[0], shapes[1]);
         },
         "tutorial shape 0 tutorial_square, 2 triangles, 4 vertices: FAULTS: not a triangle"},
        {"a tutorial shape missing",
         [](Fixture& f) { f.Asset("settings/TutorialSettings.json")["TutorialMeshes"].erase(5); },
         "5 TutorialMeshes (the tutorial plays 6 shapes)"},
        {"an open tutorial cube",
         [](Fixture& f) {
             // Swapping two corners turns the first triangle's winding round. No triangle is
             // missing, yet its edges no longer run opposite to its neighbours', and the check
             // calls the cube open.
             auto& cube = f.models["tutorial_cube.gltf"];
             std::swap(cube.indices[0], cube.indices[1]);
         },
         "open, but a cube is a closed solid"},
        {"no tutorial settings", [](Fixture& f) { f.files.erase("settings/TutorialSettings.json"); },
         "tutorial: FAULTS: no SO_TutorialSettings"},
        {"an asset the puzzle scene looks up missing",
         [](Fixture& f) {
             // Of puzzle/ only two files are copied, which leaves out events.json. Other files are
             // left out as well, but this case looks for just one message.
             f.copied = {"core",  "fonts", "puzzle/state.json", "puzzle/values.json", "settings/SceneStarter.json",
                         "sounds"};
         },
         "updateFace (GameEvent, authored in puzzle/events.json) is missing"},
        {"an asset the start-up looks up of the wrong type",
         [](Fixture& f) {
             // The first entry is "core", and the font case below erases the second, "fonts"; both
             // depend on the order of `copied`.
             f.copied.erase(f.copied.begin());
             f.files["core/Input.json"] = {{"type", "FloatVariable"}, {"name", "Input"}, {"InitialValue", 1}};
         },
         "Input is a FloatVariable, not a SO_Input (authored in core/Input.json)"},
        {"no font", [](Fixture& f) { f.copied.erase(f.copied.begin() + 1); },
         "fonts/DejaVuSans-Bold.ttf: FAULTS: missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new fixture for each case, so that faults do not add up.
        Fixture fixture;
        c.spoil(fixture);
        int errors = -1;
        const std::string text = fixture.Check(FixtureDir("fault"), &errors);
        EXPECT_NE(text.find(c.message), std::string::npos) << text;
        // One change can cause several errors, so the exact number is not fixed here.
        if (c.error) {
            EXPECT_GT(errors, 0) << text;
        } else {
            EXPECT_EQ(errors, 0) << text;
        }
        // The closing line must report the same number that ValidateContent returned.
        EXPECT_EQ(ParseSummary(LastLine(text)).errors, errors) << LastLine(text);
    }
}

} // namespace
