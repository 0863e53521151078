#include "mesh_scene/Mesh_VertexPopIn.h"

#include "engine/audio/AudioSource.h"
#include "engine/scene/World.h"
#include "mesh_scene/Mesh_VertexData.h"

#include <algorithm>

namespace Vorn::MeshScene {
namespace {

// As for timed routines: float rounding in the accumulated clock does not
// put a pop-in a frame late.
constexpr double kTimeEpsilon = 1e-5;

} // namespace

void Mesh_VertexPopIn::Schedule(Mesh_VertexData& vertex, double time) {
    const eng::Clock& clock = GetWorld().GetClock();
    m_queue.push_back({time, clock.FrameCount(), m_nextOrder++, eng::Ref<Mesh_VertexData>(vertex)});
    // The comparison is reversed because the standard heap puts the largest element in front; this
    // way the earliest time is there. OnLateUpdate must use the same ordering.
    std::push_heap(m_queue.begin(), m_queue.end(), [](const Entry& a, const Entry& b) { return a.time > b.time; });
}

void Mesh_VertexPopIn::OnLateUpdate() {
    const eng::Clock& clock = GetWorld().GetClock();
    const auto later = [](const Entry& a, const Entry& b) { return a.time > b.time; };
    m_due.clear();
    while (!m_queue.empty() && m_queue.front().time <= clock.Time() + kTimeEpsilon) {
        std::pop_heap(m_queue.begin(), m_queue.end(), later);
        m_due.push_back(std::move(m_queue.back()));
        m_queue.pop_back();
    }
    std::sort(m_due.begin(), m_due.end(), [](const Entry& a, const Entry& b) { return a.order < b.order; });
    for (Entry& e : m_due) {
        if (e.frame >= clock.FrameCount()) { // scheduled this frame: waits for the next
            m_queue.push_back(std::move(e));
            std::push_heap(m_queue.begin(), m_queue.end(), later);
            continue;
        }
        Mesh_VertexData* v = e.vertex.get();
        if (v && v->Owner().ActiveInHierarchy() && !v->Owner().IsDestroyPending()) v->ShowPopIn();
    }
    // Every vertex has popped in: a large model's queue gives its memory back.
    if (m_queue.empty() && m_queue.capacity() > 0) {
        std::vector<Entry>().swap(m_queue);
        std::vector<Entry>().swap(m_due);
    }
}

bool Mesh_VertexPopIn::MayStartBubble() {
    const std::uint64_t frame = GetWorld().GetClock().FrameCount();
    if (frame != m_bubbleFrame) { // once a frame: forget the bubbles that have ended
        m_bubbleFrame = frame;
        m_startedThisFrame = 0;
        std::erase_if(m_bubbles, [](const eng::Ref<eng::AudioSource>& b) { return !b || !b->IsPlaying(); });
    }
    // Ended bubbles are dropped only on the first call of a frame, so one that stops later in the
    // frame still takes up a place until the next.
    if (m_startedThisFrame >= kMaxBubblesStartedPerFrame || int(m_bubbles.size()) >= kMaxBubblesPlaying) {
        ++m_bubblesSkipped;
        return false;
    }
    return true;
}

void Mesh_VertexPopIn::BubbleStarted(eng::AudioSource& source) {
    // A source that did not start playing uses up neither limit.
    if (!source.IsPlaying()) return;
    ++m_startedThisFrame;
    ++m_bubblesStarted;
    m_bubbles.emplace_back(source);
}

} // namespace Vorn::MeshScene
