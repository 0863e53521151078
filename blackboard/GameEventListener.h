#pragma once
// Answers one GameEvent with the responses configured in the scene. It is
// registered with the event while it is enabled on an active object.
#include "blackboard/GameEvent.h"
#include "engine/scene/Component.h"

#include <functional>
#include <vector>

class GameEventListener : public eng::Component {
public:
    GameEvent* Event = nullptr;
    // Invoked in order. A response that calls a component's member is
    // bound with CallOn (blackboard/CallOn.h), which holds the component by
    // handle and does nothing once it is gone; other responses capture
    // handles (eng::Ref), not raw pointers, when their target may go first.
    std::vector<std::function<void()>> Response;

    void OnEnable() override;
    void OnDisable() override;
    void OnEventRaised();
};
