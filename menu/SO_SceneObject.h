#pragma once
// One puzzle object: its model, its colours and its place in its pack.
// Everything but ObjectNumberInListOfAllLoaded is authored.
#include "engine/assets/DataAsset.h"
#include "engine/mesh/Mesh.h"
#include "sound/BgSounds.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec4.hpp>

#include <string>

namespace eng {
class ModelAsset;
}

namespace Vorn::Menu {

class SO_SceneObject final : public eng::DataAsset {
public:
    eng::MeshPtr MeshObject; // the model to rebuild (welded)
    // The finished model the help button shows as a hint (a model asset, as
    // MeshObject); null when none is named.
    eng::MeshPtr HelpMesh;
    std::string ObjectName;
    glm::vec4 SkyColor{1};
    glm::vec4 EndSkyColor{1};
    glm::vec4 GroundColor{1};
    glm::vec4 MeshColor{1};
    glm::vec4 MeshStartColor{1};
    Vorn::Sound::BgSounds AmbientSound = Vorn::Sound::BgSounds::City;
    float GrabableModelScale = 1;
    glm::quat ForwardRotation{1, 0, 0, 0};
    int ObjectNumber = 0;
    int ObjectNumberInListOfAllLoaded = 0;
    std::string PackName;
    std::string PackSKU;

    void Read(const eng::AssetReader& reader) override;
    void OnLoaded() override;

private:
    const eng::ModelAsset* m_model = nullptr;
    const eng::ModelAsset* m_helpModel = nullptr;
};

} // namespace Vorn::Menu
