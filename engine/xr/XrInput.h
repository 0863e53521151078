#pragma once
// The engine's XR input: owns one backend and is the only way game code
// reaches tracked devices. Queries forward to the backend and follow its
// contract (false and `out` untouched when a device or feature is missing).
//
// Input focus: the headset's system can take input from the game (the system
// menu) and give it back. Backends report it through NotifyFocusLost and
// NotifyFocusAcquired; subscribers are called in the order they subscribed.
// Unsubscribing from inside a handler, the running one included, is safe and
// takes effect at once; a handler subscribed during a notification is first
// called by the next one.
#include "engine/xr/XrBackend.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace eng {

class XrInput {
public:
    // A null backend is replaced by one that reports no devices.
    explicit XrInput(std::unique_ptr<XrBackend> backend);

    XrBackend& Backend() { return *m_backend; }

    // Once per frame, before updates: lets the backend sample its devices.
    void Poll(std::uint64_t frame) { m_backend->Poll(frame); }

    bool TryGetButton(XrNode node, XrButton button, bool& out) const;
    bool TryGetVelocity(XrNode node, glm::vec3& out) const;
    bool TryGetPose(XrNode node, XrPose& out) const;

    // Amplitude is clamped to [0, 1] and a negative duration becomes 0; a NaN
    // in either logs an error and becomes 0. Devices without haptics ignore it.
    void SendHapticImpulse(XrNode node, std::uint32_t channel, float amplitude, float duration);

    using FocusHandler = std::function<void()>;
    // Returns a token for Unsubscribe; tokens are never 0 and never reused.
    // An empty handler logs an error and returns 0.
    std::uint64_t SubscribeFocusLost(FocusHandler handler);
    std::uint64_t SubscribeFocusAcquired(FocusHandler handler);
    // Unknown, already removed or 0 tokens are ignored.
    void Unsubscribe(std::uint64_t token);

    void NotifyFocusLost();
    void NotifyFocusAcquired();

private:
    enum class FocusEvent { Lost, Acquired };
    struct Subscriber {
        std::uint64_t token; // 0 once unsubscribed during a notification
        FocusEvent event;
        std::shared_ptr<FocusHandler> handler;
    };

    std::uint64_t Subscribe(FocusEvent event, FocusHandler handler);
    void Notify(FocusEvent event);

    std::unique_ptr<XrBackend> m_backend;
    std::vector<Subscriber> m_subscribers;
    std::uint64_t m_nextToken = 1;
    int m_notifyDepth = 0;
};

} // namespace eng
