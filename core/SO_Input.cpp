/*
 * Answers per-hand questions from the shared button flags. Each query selects the flags of the
 * given hand and, where several buttons count, combines them with OR. None of them looks at
 * InputEnabled, so while polling is off they answer from the last values copied.
 */
#include "core/SO_Input.h"

#include "engine/base/Log.h"

namespace Vorn::Core {

bool SO_Input::GetTrigger(eng::XrNode node) const {
    if (node == eng::XrNode::RightHand) return TriggerR;
    if (node == eng::XrNode::LeftHand) return TriggerL;
    eng::Log::Error("Incorrect Node on GetTrigger");
    return false;
}

bool SO_Input::GetHand(eng::XrNode node) const {
    if (node == eng::XrNode::RightHand) return HandR;
    if (node == eng::XrNode::LeftHand) return HandL;
    eng::Log::Error("Incorrect Node on GetHand");
    return false;
}

bool SO_Input::GetSceneStartInput(eng::XrNode node) const {
    if (node == eng::XrNode::RightHand) return TriggerR || PrimaryR || SecondaryR;
    if (node == eng::XrNode::LeftHand) return TriggerL || PrimaryL || SecondaryL;
    eng::Log::Error("Incorrect Node on GetTrigger");
    return false;
}

// The trigger does not count here: with only the trigger held, GetSceneStartInput is true and this
// is false.
bool SO_Input::GetDeleteButton(eng::XrNode node) const {
    if (node == eng::XrNode::RightHand) return PrimaryR || SecondaryR;
    if (node == eng::XrNode::LeftHand) return PrimaryL || SecondaryL;
    eng::Log::Error("Incorrect Node on GetTrigger");
    return false;
}

} // namespace Vorn::Core
