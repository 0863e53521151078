#pragma once
// Hands each PrismLineRenderer's three parts to the frame's mesh batches,
// placed from the line object's transform as the renderer's header says.
#include "engine/render/PrismLineRenderer.h"
#include "engine/render/ShaderRegistry.h"
#include "engine/render/gl/MeshBatches.h"

#include <glm/vec3.hpp>

#include <vector>

namespace eng {

void AddPrismLines(MeshBatchBuilder& batches, const std::vector<const PrismLineRenderer*>& lines,
                   MaterialChecker& materials, glm::vec3 eye);

} // namespace eng
