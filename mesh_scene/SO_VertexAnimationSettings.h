/*
 * Keeps four tunable durations that Read fills from an asset by key; the puzzle scene hands the
 * one shared instance to the vertex template.
 */
#pragma once
// Timings of the vertices' pop-in and blinking, in seconds.
#include "engine/assets/AssetReader.h"
#include "engine/assets/DataAsset.h"

namespace Vorn::MeshScene {

class SO_VertexAnimationSettings final : public eng::DataAsset {
public:
    float _minVertexStartTime = 0.1f;
    float _maxVertexStartTime = 3.0f;
    float _maxVertexBlinkingTime = 0.5f;
    float _blinkingDuration = 0.1f;

    // Each second argument repeats the member's initializer, 3.0 for _maxVertexStartTime for
    // example, so change both together or the two defaults will differ.
    void Read(const eng::AssetReader& r) override {
        _minVertexStartTime = r.Float("_minVertexStartTime", 0.1f);
        _maxVertexStartTime = r.Float("_maxVertexStartTime", 3.0f);
        _maxVertexBlinkingTime = r.Float("_maxVertexBlinkingTime", 0.5f);
        _blinkingDuration = r.Float("_blinkingDuration", 0.1f);
    }
};

} // namespace Vorn::MeshScene
