#pragma once
// Carries the player's choice from one scene to the next: the chosen object
// and whether this is a tutorial run. Lives for the whole run.
#include "engine/assets/DataAsset.h"

namespace eng {
class World;
}

namespace Vorn::Menu {

class SO_SceneObject;

class SO_SceneStarter final : public eng::DataAsset {
public:
    float MenuSceneStartingTime = 3;
    bool IsTutorial = false;
    SO_SceneObject* SceneObject = nullptr;

    // Each loads its scene (asynchronously, replacing the loaded scenes).
    void StartScene(); // IsTutorial = false; "Main"
    // IsTutorial = true; "Tutorial". While the game has no such scene, the
    // first request of the run is logged as a warning, later ones quietly,
    // and nothing changes: the current scene stays.
    void StartTutorial();
    void StartCredits(); // "Credits"; the choice stays as it is

    void Read(const eng::AssetReader& reader) override;

private:
    bool m_toldNoTutorial = false;
};

} // namespace Vorn::Menu
