#pragma once
// An event asset: components raise it, listeners answer it.
//
// Raise() calls the listeners synchronously, from the most recently
// registered to the first. Responses may unregister listeners while the walk
// is under way (a response that disables its own listener, or others): a
// listener removed before its turn is not called, and none is called twice.
// A listener registered during a Raise is not called by it. Nothing is
// queued for listeners that are disabled at the time.
#include "engine/assets/DataAsset.h"
#include "engine/scene/Object.h"

#include <vector>

class GameEventListener;

class GameEvent final : public eng::DataAsset {
public:
    // Appends; no duplicate test.
    void RegisterListener(GameEventListener* listener);
    // Removes the first occurrence, if any.
    void UnregisterListener(GameEventListener* listener);
    void ClearAllListeners();
    void Raise();

    std::size_t ListenerCount() const { return listeners.size(); }

private:
    // Held by reference: the event does not own its listeners, and a listener
    // whose object is gone reads as absent.
    std::vector<eng::Ref<GameEventListener>> listeners;
};
