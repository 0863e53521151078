#pragma once
// What every pass of a frame shares: the view, the statistics it adds to and
// the flush pacing.
#include "engine/render/CameraView.h"
#include "engine/render/gl/Renderer.h"

#include <cstdint>

namespace eng {

struct Frame {
    const CameraView& view;
    glm::mat4 viewProjection;
    RenderStats& stats;
    std::uint64_t unflushed = 0; // triangles submitted since the last flush

    // Whenever this many triangles have been submitted, a flush lets a
    // software rasterizer work on them while the rest is prepared. Each
    // flush wakes the rasterizer's threads: not too often.
    static constexpr std::uint64_t kFlushTriangles = 9000;
    void Submitted(std::uint64_t triangles);
    void Flush();
};

} // namespace eng
