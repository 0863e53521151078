#pragma once
// The menu's pack animations. When the menu starts only the current pack is
// shown; its objects grow in 0.2 s later over _growingTime, and every object
// solved since that pack was last grown in is celebrated once (one effect
// each, one cheer for the last), then the pack's last visit is stored. A pack
// change shrinks the shown pack, switches packs after 0.2 s and grows the new
// one (no celebration); a second change stops the first. Leaving the menu
// (OnStartMainScene) shrinks the shown pack away half-way through the
// scene-start delay. The current index is kept within the packs.
#include "engine/scene/Component.h"

class IntVariable;

namespace Vorn::Menu {

class SO_AllPacksAvailable;
class SO_SceneStarter;

class Menu_NavigationAnimator final : public eng::Component {
public:
    static constexpr float kShrinkPause = 0.2f; // _shrinkDuration

    SO_AllPacksAvailable* _allPacks = nullptr;
    SO_SceneStarter* _sceneStarter = nullptr;
    IntVariable* _currentPack = nullptr;
    float _growingTime = 2;
    float _sceneStartShrinkDelay = 1.5f; // MenuSceneStartingTime x 0.5, set when created
    float _shrinkDuration = kShrinkPause;
    eng::RoutineHandle _navigationRoutine;

    void OnCreate() override;
    void OnDisable() override { StopAllRoutines(); }

    void StartSceneAnimation();
    void ChangePack(int activatingPackNumber, int deactivatingPackNumber);
    void OnStartMainScene();
    void DisableAllInactivePacks(int onlyActivePackNumber);
    void GrowAllObjects(int packNumber);
    // The current-pack value, within 0 .. packs - 1 (0 with no packs).
    int CurrentPack() const;

private:
    float ShrinkTime() const;
    eng::Routine GrowAfterPause();
    eng::Routine SwitchPacks(int next, int previous);
    eng::Routine ShrinkForSceneStart();
    void ShrinkPack(int packNumber);
};

} // namespace Vorn::Menu
