/*
 * Forwards device queries to the one backend it owns, limits haptic arguments on the way, and runs
 * the focus subscriptions. Both kinds of focus event share one subscriber list; Subscribe appends
 * to it and Notify walks it, picking the entries of the matching event. m_notifyDepth tells
 * Unsubscribe whether a walk is under way, in which case the entry is only marked with token 0 and
 * Notify removes it afterwards.
 */
#include "engine/xr/XrInput.h"

#include "engine/base/Log.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {
class NoDeviceBackend final : public XrBackend {
public:
    bool IsDeviceValid(XrNode) const override { return false; }
    bool TryGetButton(XrNode, XrButton, bool&) const override { return false; }
    bool TryGetVelocity(XrNode, glm::vec3&) const override { return false; }
    bool TryGetPose(XrNode, XrPose&) const override { return false; }
    bool SendHapticImpulse(XrNode, std::uint32_t, float, float) override { return false; }
};
} // namespace

XrInput::XrInput(std::unique_ptr<XrBackend> backend) : m_backend(std::move(backend)) {
    // Keeps m_backend non-null from here on, so the forwarding methods call through it without a
    // check.
    if (!m_backend) m_backend = std::make_unique<NoDeviceBackend>();
}

bool XrInput::TryGetButton(XrNode node, XrButton button, bool& out) const {
    return m_backend->TryGetButton(node, button, out);
}

bool XrInput::TryGetVelocity(XrNode node, glm::vec3& out) const { return m_backend->TryGetVelocity(node, out); }

bool XrInput::TryGetPose(XrNode node, XrPose& out) const { return m_backend->TryGetPose(node, out); }

void XrInput::SendHapticImpulse(XrNode node, std::uint32_t channel, float amplitude, float duration) {
    // NaN has to be replaced first: clamp and max rely on comparisons, which are false for NaN,
    // and would pass it on. Ordinary values are then limited, so 1.5 and -2 become 1 and 0.
    if (std::isnan(amplitude) || std::isnan(duration)) {
        Log::Error("XrInput::SendHapticImpulse given NaN amplitude or duration; using 0");
        if (std::isnan(amplitude)) amplitude = 0.0f;
        if (std::isnan(duration)) duration = 0.0f;
    }
    m_backend->SendHapticImpulse(node, channel, std::clamp(amplitude, 0.0f, 1.0f), std::max(duration, 0.0f));
}

std::uint64_t XrInput::SubscribeFocusLost(FocusHandler handler) {
    return Subscribe(FocusEvent::Lost, std::move(handler));
}

std::uint64_t XrInput::SubscribeFocusAcquired(FocusHandler handler) {
    return Subscribe(FocusEvent::Acquired, std::move(handler));
}

std::uint64_t XrInput::Subscribe(FocusEvent event, FocusHandler handler) {
    if (!handler) {
        Log::Error("XrInput: subscribing an empty focus handler");
        return 0;
    }
    const std::uint64_t token = m_nextToken++;
    m_subscribers.push_back({token, event, std::make_shared<FocusHandler>(std::move(handler))});
    return token;
}

void XrInput::Unsubscribe(std::uint64_t token) {
    // Marked entries hold token 0 during a notification, so a search for 0 could match one of
    // them.
    if (token == 0) return;
    const auto it = std::find_if(m_subscribers.begin(), m_subscribers.end(),
                                 [token](const Subscriber& s) { return s.token == token; });
    if (it == m_subscribers.end()) return;
    if (m_notifyDepth > 0) {
        it->token = 0; // erased once the outermost notification ends
    } else {
        m_subscribers.erase(it);
    }
}

void XrInput::NotifyFocusLost() { Notify(FocusEvent::Lost); }

void XrInput::NotifyFocusAcquired() { Notify(FocusEvent::Acquired); }

void XrInput::Notify(FocusEvent event) {
    // Indices stay valid: nothing is erased while m_notifyDepth > 0, and
    // subscribers added by a handler land past `count`. The shared_ptr keeps a
    // handler alive while it runs even if the vector reallocates under it.
    ++m_notifyDepth;
    const std::size_t count = m_subscribers.size();
    for (std::size_t i = 0; i < count; ++i) {
        // The token is read when the entry's turn comes, so a handler removed by an earlier one is
        // skipped in the same pass.
        if (m_subscribers[i].token == 0 || m_subscribers[i].event != event) continue;
        const std::shared_ptr<FocusHandler> handler = m_subscribers[i].handler;
        (*handler)();
    }
    // A handler may notify in turn: the inner call brings the depth from 2 to 1 and erases
    // nothing, since the outer loop still uses its indices.
    if (--m_notifyDepth == 0) {
        std::erase_if(m_subscribers, [](const Subscriber& s) { return s.token == 0; });
    }
}

} // namespace eng
