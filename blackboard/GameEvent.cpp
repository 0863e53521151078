#include "blackboard/GameEvent.h"

#include "blackboard/GameEventListener.h"

#include <algorithm>

void GameEvent::RegisterListener(GameEventListener* listener) { listeners.emplace_back(listener); }

void GameEvent::UnregisterListener(GameEventListener* listener) {
    const eng::Ref<GameEventListener> ref(listener);
    auto it = std::find(listeners.begin(), listeners.end(), ref);
    if (it != listeners.end()) listeners.erase(it);
}

void GameEvent::ClearAllListeners() { listeners.clear(); }

void GameEvent::Raise() {
    // Walk the listeners as registered when the raise began, last first. A
    // response may unregister any listener, not just its own: one removed
    // before its turn is skipped, and no listener is called twice, which a
    // plain index walk over the live list cannot promise once entries before
    // the current one go.
    const std::vector<eng::Ref<GameEventListener>> snapshot = listeners;
    for (std::size_t i = snapshot.size(); i-- > 0;) {
        GameEventListener* listener = snapshot[i].get();
        if (!listener) continue;
        if (std::find(listeners.begin(), listeners.end(), snapshot[i]) == listeners.end()) continue;
        listener->OnEventRaised();
    }
}

void GameEventListener::OnEnable() {
    if (Event) Event->RegisterListener(this);
}

void GameEventListener::OnDisable() {
    if (Event) Event->UnregisterListener(this);
}

void GameEventListener::OnEventRaised() {
    // A response may change the list (a scene reset clearing responses):
    // walk a copy.
    const auto responses = Response;
    for (const auto& response : responses)
        if (response) response();
}
