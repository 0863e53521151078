#pragma once
// The hand panel's border: a line through its corner points, in order (its
// line renderer, on the same object, draws in the object's local space),
// `_lineWidth` × the player's scale wide. The width is set whenever the
// component is enabled and on UpdateLine() (the hand panel calls it while
// the player scales).
#include "engine/render/LineRenderer.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

#include <vector>

class FloatVariable;

namespace Vorn::UI {

class UI_HandMenuBoarderHandler final : public eng::Component {
public:
    FloatVariable* _playerScale = nullptr;
    FloatVariable* _lineWidth = nullptr;
    std::vector<eng::Ref<eng::GameObject>> _cornerSpheres;

    void OnCreate() override;
    void OnEnable() override;
    void OnStart() override;

    void UpdateLine();
    void UpdateLineWidth();

private:
    eng::Ref<eng::LineRenderer> _lineRend;
};

} // namespace Vorn::UI
