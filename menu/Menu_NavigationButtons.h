#pragma once
// A paging arrow (IButtonInteraction): pressed while pointed at, it moves the
// current-pack value one pack on (Next) or back (Previuos) and has the
// navigation animator change packs, unless it is at the end it pages towards;
// then only its press sound and click play. With a single pack both arrows
// remove themselves when initialised. After every pack change every enabled
// arrow updates its look (OnUpdateArrowActivation).
#include "engine/scene/Component.h"
#include "menu/IButtonInteraction.h"

#include <cstdint>
#include <vector>

class IntVariable;
namespace Vorn::Sound {
class Sound_ArrowsSoundAndHaptics;
}

namespace Vorn::Menu {

class Menu_ArrowAnimator;
class Menu_NavigationAnimator;
class SO_AllPacksAvailable;

enum class ArrowType : std::int32_t { Next = 0, Previuos = 1 };

class Menu_NavigationButtons final : public eng::Component, public IButtonInteraction {
public:
    eng::Ref<Menu_ArrowAnimator> _arrowAnimator;
    eng::Ref<Vorn::Sound::Sound_ArrowsSoundAndHaptics> _sound;
    eng::Ref<Menu_NavigationAnimator> _slotsAnimator;
    ArrowType _arrow = ArrowType::Next;
    SO_AllPacksAvailable* _allPacks = nullptr;
    IntVariable* _currentPack = nullptr;
    bool _selected_ = false;
    int _numberOfPacks = 0;

    // One list for all arrows: every enabled arrow, each updated by Invoke.
    struct ArrowActivation {
        std::vector<eng::Ref<Menu_NavigationButtons>> arrows;
        void Invoke() const;
    };
    static ArrowActivation OnUpdateArrowActivation;

    void Initialize();
    void SetArrowActivation();
    bool CanNavigate() const;
    void MoveToNextPack();
    void MoveToPreviousPack();
    void Select(eng::XrNode node) override;
    void Deselect(eng::XrNode node) override;
    void Interact(eng::XrNode node) override;

    void OnEnable() override;
    void OnDisable() override;

private:
    void MoveBy(int step);
};

} // namespace Vorn::Menu
