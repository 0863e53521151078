#pragma once
// The game's models, made by program: the six tutorial shapes and the puzzle
// objects of every pack. assets/models/ holds their output (written by the
// pelmora-models tool), and a test keeps the two equal, so a model is
// changed here and the tool run again.
//
// Every model is welded, consistently wound outward, free of degenerate and
// duplicate triangles and unused vertices, centred at the origin with its
// largest side 0.5 m, +Y up and +Z the side shown to the player. All but the
// flat tutorial shapes (triangle and square, open and single-sided, facing
// +Z) are closed.
#include "engine/mesh/Mesh.h"

#include <string>
#include <vector>

namespace tools::models {

struct GeneratedModel {
    std::string name; // file stem: assets/models/<name>.gltf
    eng::Mesh mesh;
};

// The tutorial shapes in the order they are played: triangle, square,
// triangular pyramid, square pyramid, triangular prism, cube.
std::vector<GeneratedModel> TutorialModels();
// Puzzle objects of one pack, easiest first.
std::vector<GeneratedModel> StarterPackModels();
std::vector<GeneratedModel> ExplorerPackModels();
// All of the above: tutorial shapes, then the packs in menu order.
std::vector<GeneratedModel> GenerateAllModels();

bool IsTutorialModel(const std::string& name); // names starting "tutorial_"
// The "Model" asset name of a model: "model_<name>" for a puzzle object,
// the name itself for a tutorial shape.
std::string ModelAssetName(const std::string& name);
// assets/models/models.json: one "Model" asset per model, in the given order.
std::string ModelsJson(const std::vector<GeneratedModel>& models);

} // namespace tools::models
