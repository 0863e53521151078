#pragma once
// The tutorial's series of shapes and how far it has come.
#include "engine/assets/DataAsset.h"
#include "engine/mesh/Mesh.h"

#include <glm/vec4.hpp>

#include <vector>

namespace eng {
class ModelAsset;
}

namespace Vorn::Menu {

class SO_TutorialSettings final : public eng::DataAsset {
public:
    std::vector<eng::MeshPtr> TutorialMeshes; // in the order they are played
    float ResetPuzzleTimer = 3;
    glm::vec4 TutorialMeshColor{1};
    glm::vec4 SkyColor{1};
    glm::vec4 GroundColor{1};
    int CurrentTutorialStep = 0;

    bool IsTutorialComplete() const { return CurrentTutorialStep >= static_cast<int>(TutorialMeshes.size()); }
    // The shape at CurrentTutorialStep; null past the end.
    eng::MeshPtr GetMeshFromTutorialStep() const;

    void Read(const eng::AssetReader& reader) override;
    void OnLoaded() override;

private:
    std::vector<eng::ModelAsset*> m_models;
};

} // namespace Vorn::Menu
