#pragma once
// The portal's rim, the "_Fresnel" float of its material: high (10) is a
// thin bright rim, _idlFresnelAmount (0.7) the open portal's wide glow, and
// below 0 the whole surface shines.
//
// OnPortalOpening: the rim is set to 10 at once and eases (linearly) to the
// idle amount over half of PortalOpeningTime. OnPortalMeshCollision (the
// model crosses): a shine, down to _shineFresnelAmount over half of
// _shimmerDuration, back to idle over the other half, then OnPortalClosing:
// back to 10 over PortalOpeningTime. Each change starts from the value last
// set (_currentFresnelState) and ends exactly on its end value.
//
// At most one rim change runs: a new one stops the one running, and a new
// shine stops the shine running, so a second crossing restarts the shine
// from wherever the rim stands.
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Component.h"

namespace Vorn::Menu {
class SO_ObjectSceneSettings;
}

namespace Vorn::MeshScene {

class Mesh_PortalCollisionShaderEffect final : public eng::Component {
public:
    static constexpr float kClosedFresnel = 10;

    eng::Ref<eng::MeshRenderer> _portalRenderer;
    Vorn::Menu::SO_ObjectSceneSettings* _sceneSettings = nullptr;
    float _shimmerDuration = 0.5f;
    float _idlFresnelAmount = 0.7f;
    float _shineFresnelAmount = -0.5f;
    eng::MaterialPtr _portalMaterial; // the renderer's material, taken when created
    float _currentFresnelState = 0;   // the last value set; read from the material when created
    eng::RoutineHandle _changeFresnelRoutine;
    float _waitHalfShineDuration = 0; // _shimmerDuration * 0.5, set when created

    void OnPortalOpening();
    void OnPortalMeshCollision();
    void OnPortalClosing();
    void ChangeFresnel(float value);
    eng::Routine ChangePortalFresnel(float start, float end, float duration);
    eng::Routine ShineEffect();

    void OnCreate() override;

private:
    void ChangeRim(float start, float end, float duration);
    float OpeningTime() const;
    eng::RoutineHandle m_shine;
};

} // namespace Vorn::MeshScene
