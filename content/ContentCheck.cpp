/*
 * Compares two views of the same content: the JSON entries read again from disk, which keep names
 * as authored, and the loaded assets in the database, which hold the values in use. Checker::Run
 * sorts the entries by type and then checks game assets, font, packs, objects and tutorial in that
 * order, because later steps read what earlier ones gathered. Each step collects fault and warning
 * strings and hands them to Report, which counts, prints and keeps them. The free functions at the
 * end differ in who loads the database and in whether the caller gets the printed report or just
 * its faulty lines.
 */
#include "content/ContentCheck.h"

#include "content/ModelChecks.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/base/Log.h"
#include "engine/mesh/ModelAsset.h"
#include "engine/mesh/ModelLoader.h"
#include "menu/SO_ObjectPack.h"
#include "menu/SO_SceneObject.h"
#include "menu/SO_TutorialSettings.h"
#include "scenes/SceneAssets.h"
#include "scenes/Scenes.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace content {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using Vorn::Menu::SO_ObjectPack;
using Vorn::Menu::SO_SceneObject;
using Vorn::Menu::SO_TutorialSettings;

// Streams the parts in order into one string, so numbers and strings mix freely: Text("only ", 7,
// " bytes") gives "only 7 bytes".
template <class... Parts>
std::string Text(const Parts&... parts) {
    std::ostringstream out;
    (out << ... << parts);
    return out.str();
}

// One authored asset as its file holds it.
struct Entry {
    std::string type;
    std::string name;
    // The whole JSON node, type and name included, so a check can read a key as authored, whatever
    // the loader made of it.
    json fields;
    std::string file; // relative to the asset directory
};

// Every asset of every *.json file under `dir`, in the database's load order.
// Files that do not parse are the database's to report.
std::vector<Entry> ListAssets(const fs::path& dir) {
    std::vector<fs::path> files;
    std::error_code ec;
    // The error_code overloads keep a missing or unreadable directory from throwing; the walk just
    // ends, and a missing directory gives an empty list.
    for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().extension() == ".json" && it->is_regular_file(ec)) files.push_back(it->path());
    // Directory iteration has no fixed order. Sorting keeps the report the same from run to run,
    // including which of two clashing assets is named as the first owner.
    std::sort(files.begin(), files.end());
    std::vector<Entry> entries;
    std::string file; // the one being read, relative to `dir`
    // Captures file by reference, so an entry is stamped with whichever file the loop below has
    // reached. A node without a string type and a string name is skipped silently.
    auto add = [&entries, &file](const json& node) {
        if (!node.is_object()) return;
        const auto type = node.find("type");
        const auto name = node.find("name");
        if (type == node.end() || !type->is_string() || name == node.end() || !name->is_string()) return;
        entries.push_back({type->get<std::string>(), name->get<std::string>(), node, file});
    };
    for (const fs::path& path : files) {
        file = path.lexically_relative(dir).generic_string();
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        // The last two arguments turn exceptions off and allow comments, so a bad file gives a
        // discarded value instead of a throw.
        const json document = json::parse(text.str(), nullptr, false, true);
        if (document.is_discarded()) continue;
        // Two layouts are accepted: an object with an assets array, whose elements are added one
        // by one, or a single asset as the whole document. A bare array at the top level adds
        // nothing, because add rejects whatever is not an object.
        const auto assets = document.is_object() ? document.find("assets") : document.end();
        if (document.is_object() && assets != document.end() && assets->is_array())
            for (const json& node : *assets) add(node);
        else
            add(document);
    }
    return entries;
}

// A missing key and a value that is not a string both give an empty string, so callers handle one
// case: nothing named.
std::string NameField(const Entry& entry, const char* key) {
    const auto found = entry.fields.find(key);
    return found != entry.fields.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// Counts elements of any kind, including names that resolve to nothing; CheckPacks needs that to
// notice objects the loaded pack lacks.
std::size_t ArrayLength(const Entry& entry, const char* key) {
    const auto found = entry.fields.find(key);
    return found != entry.fields.end() && found->is_array() ? found->size() : 0;
}

bool InUnitRange(const glm::vec4& c) {
    // The negated test makes NaN fail too, since NaN compares false with both bounds. Exactly 0
    // and exactly 1 count as inside.
    for (int i = 0; i < 4; ++i)
        if (!(c[i] >= 0.0f && c[i] <= 1.0f)) return false;
    return true;
}

// Adds one fault per colour however many components are out: (1.2, -0.1, 0, 1) gives a single
// entry.
void CheckColor(std::vector<std::string>& faults, const char* field, const glm::vec4& color) {
    if (!InUnitRange(color)) faults.push_back(Text(field, " has a component outside [0, 1]"));
}

std::string Joined(const std::vector<std::string>& parts) {
    std::string text;
    for (const std::string& part : parts) text += (text.empty() ? "" : "; ") + part;
    return text;
}

// The verdict that ends a line: faults, or OK with the warnings.
std::string Verdict(const std::vector<std::string>& faults, const std::vector<std::string>& warnings) {
    // Faults win: when there are any, the warnings are left out of the line.
    if (!faults.empty()) return "FAULTS: " + Joined(faults);
    return warnings.empty() ? "OK" : "OK (warnings: " + Joined(warnings) + ")";
}

// Outcome for one model name. loadError is set when loaded is false; report holds results only
// when loaded is true.
struct CheckedModel {
    bool loaded = false;
    std::string loadError;
    ModelReport report;
};

// The tutorial's shapes by triangle and vertex count, in play order.
struct TutorialShape {
    // Carries its article, to fit messages such as "not a cube (12 triangles, 8 vertices)".
    const char* what;
    std::size_t triangles;
    std::size_t vertices;
    // A solid must also be closed. The triangle and the square are flat with open edges, so
    // closure is not asked of them.
    bool solid;
};
// Row i is compared with TutorialMeshes[i]. The counts assume faces split into triangles and
// shared corners: the prism has 2 ends plus 3 sides of 2 triangles, 2 + 6 = 8, on 6 corners.
// Raising kTutorialShapeCount without adding a row still compiles and leaves a row with null text
// and zero counts.
constexpr TutorialShape kTutorialShapes[kTutorialShapeCount] = {
    {"a triangle", 1, 3, false},      {"a square", 2, 4, false},          {"a triangular pyramid", 4, 4, true},
    {"a square pyramid", 6, 5, true}, {"a triangular prism", 8, 6, true}, {"a cube", 12, 8, true}};

// Where the shipped assets author each asset the scenes look up, so that a
// missing one names the file to restore. Message text only: what is checked
// is scenes::SceneAssets(), and a test holds this table to it and to the
// shipped files.
constexpr std::pair<std::string_view, std::string_view> kShippedFiles[] = {
    {"Input", "core/Input.json"},
    {"MeshState", "puzzle/state.json"},
    {"VertexAnimationSettings", "puzzle/state.json"},
    {"AllData", "puzzle/state.json"},
    {"playerScale", "puzzle/values.json"},
    {"lineWidth", "puzzle/values.json"},
    {"updateFace", "puzzle/events.json"},
    {"completePuzzle", "puzzle/events.json"},
    {"resetPuzzle", "puzzle/events.json"},
    {"SceneStarter", "settings/SceneStarter.json"},
    {"TutorialSettings", "settings/TutorialSettings.json"},
    {"UiSounds", "sounds/UiSounds.json"},
    {"hasCompletedNewMesh", "puzzle/values.json"},
    {"AllPacksAvailable", "puzzle/AllPacksAvailable.json"},
    {"firstQuarterCompletion", "puzzle/events.json"},
    {"midPointCompletion", "puzzle/events.json"},
    {"thirdQuarterCompletion", "puzzle/events.json"},
    {"startPortalSequence", "puzzle/events.json"},
    {"endSequence", "puzzle/events.json"},
    {"startClosingPortal", "puzzle/events.json"},
    {"returnToMainMenu", "puzzle/events.json"},
    {"meshIsBeingGrabbed", "puzzle/values.json"},
    {"canSeeHelp", "puzzle/values.json"},
    {"hintLerpedTimer", "puzzle/values.json"},
    {"portalSequenceStartDelay", "puzzle/values.json"},
    {"timeToShowHelp", "puzzle/values.json"},
    {"ObjectSceneSettings", "settings/ObjectSceneSettings.json"},
    {"MusicGroup", "sounds/Mixer.json"},
    {"KeysGroup", "sounds/Mixer.json"},
    {"FireworksGroup", "sounds/Mixer.json"},
    {"DefaultGroup", "sounds/Mixer.json"},
    {"SceneObjectSounds", "sounds/SceneObjectSounds.json"},
    {"SlotSettings", "menu/SlotSettings.json"},
    {"MenuSkyColor", "menu/MenuSkyColor.json"},
    {"startMenuScene", "menu/events.json"},
    {"currentPack", "puzzle/values.json"},
    {"text_returnToMenu", "menu/PanelTexts.json"},
    {"text_music", "menu/PanelTexts.json"},
    {"text_help", "menu/PanelTexts.json"},
    {"text_tutorial", "menu/PanelTexts.json"},
    {"text_credits", "menu/PanelTexts.json"},
    {"text_more", "menu/PanelTexts.json"},
    {"text_clearData", "menu/PanelTexts.json"},
    {"text_exit", "menu/PanelTexts.json"},
    {"text_confirmHint", "menu/PanelTexts.json"},
    {"Credits", "menu/Credits.json"},
    {"MusicSettings", "sounds/MusicSettings.json"},
};

// Reads size bytes, at most 4, highest first: 00 14 gives 20. The caller must have checked that at
// + size lies within bytes. The cast to unsigned char stops bytes of 0x80 and above from being
// sign-extended over the higher bits.
std::uint32_t BigEndian(const std::string& bytes, std::size_t at, int size) {
    std::uint32_t value = 0;
    for (int i = 0; i < size; ++i)
        value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}

// What is wrong with a TrueType file, or empty when its table directory is
// whole: every table it lists lies inside the file, and the tables a glyph
// rasterizer reads are there. The rasterizer itself trusts its input.
std::string FontFault(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return "missing";
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // The fixed header takes 12 bytes, so the reads at 0 and 4 below depend on this test.
    if (bytes.size() < 12) return Text("only ", bytes.size(), " bytes");
    const std::uint32_t version = BigEndian(bytes, 0, 4);
    if (version != 0x00010000u && version != 0x74727565u /* 'true' */) return "not a TrueType font";
    const std::uint32_t tables = BigEndian(bytes, 4, 2);
    // Makes sure the directory is complete before the loop reads it: 20 tables need 12 + 20 * 16 =
    // 332 bytes.
    if (12 + std::size_t(tables) * 16 > bytes.size()) return "cut short in its table directory";
    std::set<std::string> present;
    for (std::uint32_t i = 0; i < tables; ++i) {
        const std::size_t record = 12 + std::size_t(i) * 16;
        const std::string tag = bytes.substr(record, 4);
        // Bytes 8 to 11 of a record hold the table's offset and 12 to 15 its length. The sum is
        // taken in 64 bits so it cannot wrap: offset 0xFFFFFFFF with length 2 is seen as past the
        // end, not as 1.
        const std::uint64_t offset = BigEndian(bytes, record + 8, 4), length = BigEndian(bytes, record + 12, 4);
        if (offset + length > bytes.size())
            return Text("cut short: table '", tag, "' ends at byte ", offset + length, " of ", bytes.size());
        present.insert(tag);
    }
    // Names the first absent table only. A font that is cut short has already returned above, so
    // truncation is reported ahead of a missing table.
    for (const char* tag : {"cmap", "head", "hhea", "hmtx", "loca", "glyf"})
        if (!present.contains(tag)) return Text("no '", tag, "' table");
    return {};
}

// Holds the state of one check and is good for one Run: the lists and maps are added to and not
// cleared, and the entry pointers refer to a vector local to Run. The fault lines are strings of
// their own, so they can be read afterwards.
class Checker {
public:
    Checker(eng::AssetDatabase& assets, std::ostream& out) : m_assets(assets), m_out(out) {}

    int Run(const fs::path& assetDir, int loadErrors) {
        // Load errors count one by one in the total but share one line: 3 errors add 3 to the
        // total and a single entry to m_faultLines.
        m_errors = loadErrors;
        if (loadErrors > 0) {
            Line(Text("load: ", loadErrors, " errors while loading ", assetDir.generic_string()));
            m_faultLines.push_back(Text("load: ", loadErrors, " errors while loading ", assetDir.generic_string()));
        }
        // The member lists below point into this vector, so it must not change while the checks
        // run; growth would move the elements.
        const std::vector<Entry> entries = ListAssets(assetDir);
        for (const Entry& entry : entries) {
            if (entry.type == "Model") m_modelNames.push_back(entry.name);
            if (entry.type == "SO_ObjectPack") m_packEntries.push_back(&entry);
            if (entry.type == "SO_SceneObject") m_objectEntries.push_back(&entry);
            if (entry.type == "SO_TutorialSettings") m_tutorialEntries.push_back(&entry);
        }
        CheckGameAssets(entries);
        CheckFont(assetDir);
        // Fills m_slots, which CheckObjects reads. In the opposite order every loaded object would
        // be reported as in no pack.
        CheckPacks();
        CheckObjects();
        const int tutorialShapes = CheckTutorial();
        // Has to follow the object and tutorial checks, since both mark models as used through
        // Model. It prints with Line, not Report, so an unused model never raises the error count.
        for (const std::string& model : m_modelNames)
            if (!m_usedModels.contains(model))
                Line(Text("model ", model, ": OK (warnings: used by no object or tutorial)"));
        m_out << "content: packs=" << m_packEntries.size() << " objects=" << m_objectEntries.size()
              << " tutorial_shapes=" << tutorialShapes << " errors=" << m_errors << "\n";
        return m_errors;
    }

    const std::vector<std::string>& FaultLines() const { return m_faultLines; }

private:
    void Line(const std::string& text) { m_out << text << "\n"; }

    // Adds one to the total per fault but writes one line per call: two faults on a pack raise the
    // total by 2 and give one fault line, joined by "; ". Warnings alone change neither the total
    // nor m_faultLines.
    void Report(const std::string& head, const std::vector<std::string>& faults,
                const std::vector<std::string>& warnings = {}) {
        m_errors += static_cast<int>(faults.size());
        Line(head + ": " + Verdict(faults, warnings));
        if (!faults.empty()) m_faultLines.push_back(head + ": " + Verdict(faults, warnings));
    }

    // The assets the scenes look up by name (scenes::SceneAssets()), each
    // loaded with the type the scene asks for.
    void CheckGameAssets(const std::vector<Entry>& entries) {
        std::map<std::string, std::string> types;
        // Indexed by name alone: if two assets share a name, the one visited last decides the type
        // compared below.
        for (const eng::DataAsset* asset : m_assets.FindAll<eng::DataAsset>()) types[asset->Name()] = asset->TypeName();
        std::vector<std::string> faults;
        const auto wantedAssets = scenes::SceneAssets();
        for (const scenes::SceneAsset& wanted : wantedAssets) {
            const auto found = types.find(std::string(wanted.name));
            if (found == types.end()) {
                // Affects the message only. A name the table does not know gives an empty view,
                // and the "authored in" part is left out.
                const std::string_view file = ShippedFileOf(wanted.name);
                faults.push_back(Text(wanted.name, " (", wanted.type,
                                      file.empty() ? std::string() : ", authored in " + std::string(file),
                                      ") is missing"));
            } else if (found->second != wanted.type) {
                // Looks for the file that authored the asset of the wrong type, matching name and
                // loaded type, so the message points at the file to edit.
                const auto authored = std::find_if(entries.begin(), entries.end(), [&](const Entry& e) {
                    return e.name == wanted.name && e.type == found->second;
                });
                faults.push_back(
                    Text(wanted.name, " is a ", found->second, ", not a ", wanted.type,
                         authored == entries.end() ? std::string() : " (authored in " + authored->file + ")"));
            }
        }
        Report(Text("game assets: ", wantedAssets.size(), " looked up by the start-up and the puzzle scene"), faults);
    }

    void CheckFont(const fs::path& assetDir) {
        const std::string fault = FontFault(assetDir / kFontFile);
        Report(Text("font ", (assetDir / kFontFile).generic_string()),
               fault.empty() ? std::vector<std::string>{} : std::vector<std::string>{fault});
    }

    // Loads the model's file as authored and checks it; once per model.
    const CheckedModel& Model(const std::string& name) {
        // Marked before any loading, so a model that is named but fails to load is not also listed
        // as unused.
        m_usedModels.insert(name);
        const auto found = m_models.find(name);
        if (found != m_models.end()) return found->second;
        // Stored before loading, so a failure is remembered too and the file is not tried again;
        // each asset that names the model still reports the stored error. The returned reference
        // stays valid as more models are added, because std::map does not move its elements.
        CheckedModel& checked = m_models[name];
        const eng::ModelAsset* asset = m_assets.Find<eng::ModelAsset>(name);
        if (!asset) {
            checked.loadError = Text("model ", name, " is not a loaded Model asset");
            return checked;
        }
        eng::ModelLoadResult result = eng::LoadModel(asset->file);
        if (!result) {
            checked.loadError = Text("model ", name, " does not load: ", result.error);
            return checked;
        }
        checked.loaded = true;
        checked.report = CheckModel(*result.mesh);
        return checked;
    }

    void CheckPacks() {
        // Both maps lead from a value to the first pack that claimed it. emplace leaves an
        // existing key alone, so if packs A, B and C all have number 2, B and C each report a
        // clash with A, and A itself gets no fault.
        std::map<std::string, std::string> bySku;
        std::map<int, std::string> byNumber;
        for (const Entry* entry : m_packEntries) {
            std::vector<std::string> faults;
            const SO_ObjectPack* pack = m_assets.Find<SO_ObjectPack>(entry->name);
            // A pack that did not load records no slots, so objects listed by it alone are later
            // reported as in no pack as well.
            if (!pack) {
                Report(Text("pack ", entry->name), {"not loaded"});
                continue;
            }
            // An empty PackSKU is not entered in the map, so several packs without one are not
            // also reported as clashing.
            if (pack->PackSKU.empty())
                faults.push_back("no PackSKU");
            else if (const auto [it, added] = bySku.emplace(pack->PackSKU, entry->name); !added)
                faults.push_back(Text("PackSKU \"", pack->PackSKU, "\" is also ", it->second, "'s"));
            if (const auto [it, added] = byNumber.emplace(pack->PackNumber, entry->name); !added)
                faults.push_back(Text("PackNumber ", pack->PackNumber, " is also ", it->second, "'s"));
            // The file's count is the reference: 5 names authored and 4 objects loaded gives "1
            // SceneObjects name no puzzle object".
            const std::size_t authored = ArrayLength(*entry, "SceneObjects");
            if (authored == 0) faults.push_back("no SceneObjects");
            if (pack->SceneObjects.size() != authored)
                faults.push_back(Text(authored - pack->SceneObjects.size(), " SceneObjects name no puzzle object"));
            // Records each placement, so an object listed twice, in one pack or in two, gets two
            // entries for CheckObjects to count. Slots start at 0 and follow the loaded list.
            for (std::size_t slot = 0; slot < pack->SceneObjects.size(); ++slot) {
                const SO_SceneObject* object = pack->SceneObjects[slot];
                m_slots[object].push_back({pack, static_cast<int>(slot)});
            }
            Report(Text("pack ", entry->name, " \"", pack->PackName, "\" (PackSKU \"", pack->PackSKU, "\", number ",
                        pack->PackNumber, "): ", pack->SceneObjects.size(), " objects"),
                   faults);
        }
    }

    void CheckObjects() {
        std::map<std::string, std::string> byObjectName;
        std::map<std::string, std::string> byModel;
        for (const Entry* entry : m_objectEntries) {
            std::vector<std::string> faults;
            std::vector<std::string> warnings;
            const SO_SceneObject* object = m_assets.Find<SO_SceneObject>(entry->name);
            if (!object) {
                Report(Text("object ", entry->name), {"not loaded"});
                continue;
            }
            std::string place = "in no pack";
            const auto slots = m_slots.find(object);
            if (slots == m_slots.end()) {
                faults.push_back("in no pack");
            } else {
                // The first placement stands for the object: ObjectNumber and PackSKU are compared
                // with it alone, even when the object has more slots.
                const auto& [pack, slot] = slots->second.front();
                place = Text("pack \"", pack->PackSKU, "\" slot ", slot);
                if (slots->second.size() > 1) faults.push_back(Text("in ", slots->second.size(), " pack slots"));
                if (object->ObjectNumber != slot)
                    faults.push_back(Text("ObjectNumber ", object->ObjectNumber, " but in slot ", slot));
                if (object->PackSKU != pack->PackSKU)
                    faults.push_back(
                        Text("PackSKU \"", object->PackSKU, "\" but its pack's is \"", pack->PackSKU, "\""));
            }
            if (object->ObjectName.empty())
                faults.push_back("no ObjectName");
            else if (const auto [it, added] = byObjectName.emplace(object->ObjectName, entry->name); !added)
                faults.push_back(Text("ObjectName \"", object->ObjectName, "\" is also ", it->second, "'s"));
            CheckColor(faults, "SkyColor", object->SkyColor);
            CheckColor(faults, "EndSkyColor", object->EndSkyColor);
            CheckColor(faults, "GroundColor", object->GroundColor);
            CheckColor(faults, "MeshColor", object->MeshColor);
            CheckColor(faults, "MeshStartColor", object->MeshStartColor);
            // Negated so that NaN counts as a fault, as in the rotation test below.
            if (!(object->GrabableModelScale > 0.0f)) faults.push_back("GrabableModelScale is not positive");
            const float rotationLength = glm::length(glm::vec4(object->ForwardRotation.x, object->ForwardRotation.y,
                                                               object->ForwardRotation.z, object->ForwardRotation.w));
            // Leaves room for rounding in authored numbers: a length of 0.9995 passes, while 0.998
            // is 0.002 off and fails.
            if (!(std::abs(rotationLength - 1.0f) < 1e-3f))
                faults.push_back("ForwardRotation is not a unit quaternion");

            if (!object->HelpMesh) faults.push_back("no HelpMesh (the help button's solution model)");
            std::string counts;
            // Taken from the authored entry, so the model can still be named when it did not load.
            const std::string modelName = NameField(*entry, "MeshObject");
            if (modelName.empty()) {
                faults.push_back("no MeshObject");
            } else {
                // Two objects may share a model, so this is a warning, unlike a shared ObjectName.
                if (const auto [it, added] = byModel.emplace(modelName, entry->name); !added)
                    warnings.push_back(Text("model ", modelName, " is also ", it->second, "'s"));
                const CheckedModel& model = Model(modelName);
                if (!model.loaded) {
                    faults.push_back(model.loadError);
                } else {
                    const ModelReport& report = model.report;
                    counts = Text(", ", report.triangles, " triangles, ", report.vertices, " vertices");
                    faults.insert(faults.end(), report.errors.begin(), report.errors.end());
                    warnings.insert(warnings.end(), report.warnings.begin(), report.warnings.end());
                    const auto triangles = static_cast<int>(report.triangles);
                    // Both limits are allowed: 8 and 300 pass, 7 and 301 are faults.
                    if (triangles < kMinPuzzleTriangles || triangles > kMaxPuzzleTriangles)
                        faults.push_back(Text(triangles, " triangles (a puzzle object has ", kMinPuzzleTriangles,
                                              " to ", kMaxPuzzleTriangles, ")"));
                    if (report.flat) warnings.push_back("flat");
                }
            }
            Report(Text("object ", entry->name, " \"", object->ObjectName, "\": ", place, counts), faults, warnings);
        }
    }

    // Returns the number of tutorial shapes listed.
    int CheckTutorial() {
        if (m_tutorialEntries.empty()) {
            Report("tutorial", {"no SO_TutorialSettings"});
            return 0;
        }
        // Extra settings are a fault, but only the first in load order is examined. A model named
        // by the others and by nothing else is then listed as unused.
        if (m_tutorialEntries.size() > 1) Report("tutorial", {Text(m_tutorialEntries.size(), " SO_TutorialSettings")});
        const Entry& entry = *m_tutorialEntries.front();
        const SO_TutorialSettings* settings = m_assets.Find<SO_TutorialSettings>(entry.name);
        if (!settings) {
            Report(Text("tutorial ", entry.name), {"not loaded"});
            return 0;
        }
        std::vector<std::string> faults;
        CheckColor(faults, "TutorialMeshColor", settings->TutorialMeshColor);
        CheckColor(faults, "SkyColor", settings->SkyColor);
        CheckColor(faults, "GroundColor", settings->GroundColor);
        // Without this key names is the end iterator; listed is then 0, which keeps the loop below
        // from dereferencing it.
        const auto names = entry.fields.find("TutorialMeshes");
        const std::size_t listed = names != entry.fields.end() && names->is_array() ? names->size() : 0;
        if (listed != kTutorialShapeCount)
            faults.push_back(Text(listed, " TutorialMeshes (the tutorial plays ", kTutorialShapeCount, " shapes)"));
        Report(Text("tutorial ", entry.name, ": ", listed, " shapes"), faults);

        // Runs over the authored count, not the expected six, so missing shapes show up only in
        // the count fault above.
        for (std::size_t i = 0; i < listed; ++i) {
            std::vector<std::string> shapeFaults;
            std::vector<std::string> warnings;
            const json& name = (*names)[i];
            if (!name.is_string()) {
                Report(Text("tutorial shape ", i), {"not a model name"});
                continue;
            }
            const std::string modelName = name.get<std::string>();
            const CheckedModel& model = Model(modelName);
            std::string counts;
            if (!model.loaded) {
                shapeFaults.push_back(model.loadError);
            } else {
                const ModelReport& report = model.report;
                counts = Text(", ", report.triangles, " triangles, ", report.vertices, " vertices");
                shapeFaults.insert(shapeFaults.end(), report.errors.begin(), report.errors.end());
                warnings.insert(warnings.end(), report.warnings.begin(), report.warnings.end());
                // Guards the index into kTutorialShapes. A seventh shape still gets the model
                // checks, but has no expected form.
                if (i < static_cast<std::size_t>(kTutorialShapeCount)) {
                    const TutorialShape& expected = kTutorialShapes[i];
                    // Position decides what is expected: a cube at index 0 is reported as "not a
                    // triangle (1 triangles, 3 vertices)" even if its mesh has no errors. Closure
                    // is tested only when both counts match.
                    if (report.triangles != expected.triangles || report.vertices != expected.vertices)
                        shapeFaults.push_back(Text("not ", expected.what, " (", expected.triangles, " triangles, ",
                                                   expected.vertices, " vertices)"));
                    else if (expected.solid && !report.closed)
                        shapeFaults.push_back(Text("open, but ", expected.what, " is a closed solid"));
                }
            }
            Report(Text("tutorial shape ", i, " ", modelName, counts), shapeFaults, warnings);
        }
        // The authored count, including entries rejected above, not the number of shapes that
        // passed.
        return static_cast<int>(listed);
    }

    eng::AssetDatabase& m_assets;
    std::ostream& m_out;
    int m_errors = 0;
    std::vector<std::string> m_modelNames;
    std::vector<const Entry*> m_packEntries;
    std::vector<const Entry*> m_objectEntries;
    std::vector<const Entry*> m_tutorialEntries;
    // For each object, the packs and slots that list it, in the order the packs were checked.
    std::map<const SO_SceneObject*, std::vector<std::pair<const SO_ObjectPack*, int>>> m_slots;
    std::map<std::string, CheckedModel> m_models;
    std::set<std::string> m_usedModels;
    std::vector<std::string> m_faultLines;
};

} // namespace

int CheckContent(eng::AssetDatabase& loaded, const std::filesystem::path& assetDir, std::ostream& out, int loadErrors) {
    return Checker(loaded, out).Run(assetDir, loadErrors);
}

std::vector<std::string> ContentFaults(eng::AssetDatabase& loaded, const std::filesystem::path& assetDir,
                                       int loadErrors) {
    // Checker needs a stream, but this text is dropped; the result is copied from FaultLines
    // before the checker is destroyed.
    std::ostringstream report;
    Checker checker(loaded, report);
    checker.Run(assetDir, loadErrors);
    return checker.FaultLines();
}

int ValidateContent(const std::filesystem::path& assetDir, std::ostream& out) {
    eng::AssetDatabase assets;
    // The types have to be registered before LoadDirectory, which creates assets of them.
    scenes::RegisterAssetTypes(assets);
    int loadErrors = 0;
    {
        eng::RecordingLogSink load;
        loadErrors = assets.LoadDirectory(assetDir);
        // Prints the text of the errors here; Run gets only their number, which it adds to the
        // total once.
        for (const eng::LogEntry& entry : load.Entries())
            if (entry.level == eng::LogLevel::Error) out << "load: " << entry.text << "\n";
    }
    return CheckContent(assets, assetDir, out, loadErrors);
}

std::string_view ShippedFileOf(std::string_view sceneAsset) {
    // The views refer to string literals, so a returned one stays valid for the whole run of the
    // program.
    for (const auto& [name, file] : kShippedFiles)
        if (name == sceneAsset) return file;
    return {};
}

} // namespace content
