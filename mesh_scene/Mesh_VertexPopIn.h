#pragma once
// The puzzle's staggered vertex pop-in, kept as one queue for the whole
// puzzle: a vertex waiting for its moment costs nothing per frame, where a
// waiting routine on every vertex would be looked at in every frame.
//
// A vertex whose `_popIn` is set hands its pop-in time to this component when
// it starts; at the first late update at or after that time (and never in the
// frame it was scheduled) the vertex shows itself, exactly as its own timed
// routine would have. Vertices due in the same frame show in the order they
// were scheduled. A vertex destroyed or deactivated before its time never
// shows.
//
// It also keeps the bubble sounds of the pop-in within what a player can
// hear: at most kMaxBubblesStartedPerFrame start in one frame and at most
// kMaxBubblesPlaying sound at once; a vertex that shows past either limit
// pops in silently. Pop-ins spread over about 2.9 s (261 frames at 90 fps)
// and a bubble lasts at most 0.1 s (9 frames), so a model of n vertices
// starts about n / 261 bubbles a frame and keeps about n / 29 playing:
// neither limit is reached below about 1,500 vertices, where every vertex
// still bubbles; at 50,000 vertices it would be 190 starts a frame.
#include "engine/scene/Component.h"

#include <cstdint>
#include <vector>

namespace eng {
class AudioSource;
}

namespace Vorn::MeshScene {

class Mesh_VertexData;

class Mesh_VertexPopIn final : public eng::Component {
public:
    void Schedule(Mesh_VertexData& vertex, double time);
    std::size_t Waiting() const { return m_queue.size(); }

    static constexpr int kMaxBubblesStartedPerFrame = 16;
    static constexpr int kMaxBubblesPlaying = 64;
    // Whether a vertex popping in now may start its bubble: false past either
    // limit (the skip is counted). A bubble that starts is handed over with
    // BubbleStarted, and counts as playing until its source stops or goes.
    bool MayStartBubble();
    void BubbleStarted(eng::AudioSource& source);
    std::uint64_t BubblesStarted() const { return m_bubblesStarted; }
    std::uint64_t BubblesSkipped() const { return m_bubblesSkipped; }

    void OnLateUpdate() override;

private:
    struct Entry {
        double time;
        std::uint64_t frame; // scheduled in this frame: shows in a later one
        std::uint64_t order;
        eng::Ref<Mesh_VertexData> vertex;
    };
    std::vector<Entry> m_queue; // a min-heap on time
    std::vector<Entry> m_due;
    std::uint64_t m_nextOrder = 0;

    std::vector<eng::Ref<eng::AudioSource>> m_bubbles; // started, perhaps since stopped
    std::uint64_t m_bubbleFrame = ~std::uint64_t(0);   // the frame m_startedThisFrame counts
    int m_startedThisFrame = 0;
    std::uint64_t m_bubblesStarted = 0;
    std::uint64_t m_bubblesSkipped = 0;
};

} // namespace Vorn::MeshScene
