/*
 * Builds the tutorial shapes, joins them with the pack models into one list, and writes the JSON
 * text that names each model's asset and file. A shape starts as a local PolyMesh, is filled by
 * one kit call or a single face, and goes through ToMesh with the default Finish, so the sizes
 * given here set only proportions. List order carries through unchanged from GenerateAllModels to
 * ModelsJson.
 */
#include "tools/models/Models.h"

#include "tools/models/ModelKit.h"

#include <glm/gtc/constants.hpp>

#include <cmath>
#include <sstream>

namespace tools::models {
namespace {

GeneratedModel Flat(const std::string& name, const std::vector<glm::vec2>& outline) {
    PolyMesh mesh;
    Loop loop;
    for (glm::vec2 p : outline) loop.push_back(mesh.AddVertex({p, 0.0f}));
    mesh.AddFace(loop);
    return {name, ToMesh(mesh, name)};
}

GeneratedModel Pyramid(const std::string& name, int sides, float radius, float height, float phase) {
    PolyMesh mesh;
    Lathe(mesh, {{radius, 0.0f}, {0.0f, height}}, sides, phase);
    return {name, ToMesh(mesh, name)};
}

} // namespace

std::vector<GeneratedModel> TutorialModels() {
    const float pi = glm::pi<float>();
    std::vector<GeneratedModel> models;
    // The quarter turn puts the first corner at (0, 1), so the triangle stands on a level base.
    models.push_back(Flat("tutorial_triangle", Circle(3, 1.0f, pi / 2.0f)));
    models.push_back(Flat("tutorial_square", {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}));
    // Regular: the apex stands sqrt(2) circumradii above the base.
    models.push_back(Pyramid("tutorial_triangular_pyramid", 3, 1.0f, std::sqrt(2.0f), 0.0f));
    // The phase of 45 degrees turns a flat side, not a corner, towards +Z.
    models.push_back(Pyramid("tutorial_square_pyramid", 4, 1.0f, 1.2f, pi / 4.0f));

    PolyMesh prism;
    ExtrudeOutline(prism, Circle(3, 1.0f, pi / 2.0f), {{-0.9f, 1.0f}, {0.9f, 1.0f}});
    models.push_back({"tutorial_triangular_prism", ToMesh(prism, "tutorial_triangular_prism")});

    PolyMesh cube;
    Box(cube, glm::vec3(-1.0f), glm::vec3(1.0f));
    models.push_back({"tutorial_cube", ToMesh(cube, "tutorial_cube")});
    return models;
}

std::vector<GeneratedModel> GenerateAllModels() {
    std::vector<GeneratedModel> all = TutorialModels();
    // The returned vector lives until the loop ends, so its meshes can be moved out instead of
    // copied.
    for (GeneratedModel& model : StarterPackModels()) all.push_back(std::move(model));
    for (GeneratedModel& model : ExplorerPackModels()) all.push_back(std::move(model));
    return all;
}

bool IsTutorialModel(const std::string& name) { return name.starts_with("tutorial_"); }

std::string ModelAssetName(const std::string& name) { return IsTutorialModel(name) ? name : "model_" + name; }

// Names go in unescaped, so they must hold no quotes or backslashes. Only the asset name gets the
// prefix: "gem" gives "model_gem" with file "gem.gltf".
std::string ModelsJson(const std::vector<GeneratedModel>& models) {
    std::ostringstream out;
    out << "{\n  \"assets\": [\n";
    for (std::size_t i = 0; i < models.size(); ++i) {
        out << "    {\"type\": \"Model\", \"name\": \"" << ModelAssetName(models[i].name) << "\", \"file\": \""
            << models[i].name << ".gltf\"}" << (i + 1 < models.size() ? "," : "") << "\n";
    }
    out << "  ]\n}\n";
    return out.str();
}

} // namespace tools::models
