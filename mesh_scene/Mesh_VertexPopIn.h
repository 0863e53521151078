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
#include "engine/scene/Component.h"

#include <cstdint>
#include <vector>

namespace Vorn::MeshScene {

class Mesh_VertexData;

class Mesh_VertexPopIn final : public eng::Component {
public:
    void Schedule(Mesh_VertexData& vertex, double time);
    std::size_t Waiting() const { return m_queue.size(); }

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
};

} // namespace Vorn::MeshScene
