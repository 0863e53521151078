/*
 * Turns each prism line into up to three mesh instances: a prism along the line and a cap at each
 * of its two ends. One pass over the lines adds the prisms and a second adds the caps, both using
 * the same cached material lookup. A style without a material adds nothing, and one without a
 * prism or a cap just leaves out that part.
 */
#include "engine/render/gl/PrismLineBatches.h"

#include "engine/render/Color.h"
#include "engine/scene/GameObject.h"

#include <glm/glm.hpp>

#include <algorithm>

namespace eng {

void AddPrismLines(MeshBatchBuilder& batches, const std::vector<const PrismLineRenderer*>& lines,
                   MaterialChecker& materials, glm::vec3 eye) {
    // Lines share a material in long runs: looked up once a run.
    const Material* lastMaterial = nullptr;
    const ShaderDeclaration* shader = nullptr;
    glm::vec4 color{1};
    std::uint8_t flags = 0;
    // Must run before each Add, since it sets the shader, colour and flags that Add is given.
    // Callers check that the material is not null, so the first call always does the lookup.
    const auto use = [&](const PrismLineStyle& style) {
        if (style.material.get() == lastMaterial) return;
        lastMaterial = style.material.get();
        shader = &materials.Check(style.material, ShaderPass::Mesh);
        color = SrgbToLinear(glm::clamp(lastMaterial->Color(), glm::vec4(0), glm::vec4(1)));
        flags = lastMaterial->HasFloat("_Cull") && lastMaterial->GetFloat("_Cull") == 0 ? kTwoSided : 0;
    };
    // Packs the shrink as the line's world origin in xyz and a factor of at least 0 in w; without
    // a shrink, w is 1.
    const auto shrinkOf = [](const PrismLineStyle& style, const glm::mat4& m) {
        return style.shrink ? glm::vec4(glm::vec3(m[3]), std::max(style.shrink->factor, 0.0f)) : glm::vec4(0, 0, 0, 1);
    };
    // All prisms, then all caps: runs of one mesh fill one batch.
    const glm::mat4 flip = glm::scale(glm::mat4(1), glm::vec3(1, 1, -1));
    for (const PrismLineRenderer* l : lines) {
        const PrismLineStyle* style = l->style.get();
        if (!style || !style->material || !style->prism) continue;
        use(*style);
        const glm::mat4& m = l->Owner().LocalToWorld();
        // The flip is applied before the line's transform, so a prism point at z = 1 lands on the
        // line's local z = -1, the end where the second cap sits.
        batches.Add(style->prism, flags, m * flip, color, *shader, lastMaterial, eye, MeshFacing::AboutZ,
                    shrinkOf(*style, m));
    }
    for (const PrismLineRenderer* l : lines) {
        const PrismLineStyle* style = l->style.get();
        if (!style || !style->material || !style->cap) continue;
        use(*style);
        const glm::mat4& m = l->Owner().LocalToWorld();
        // Only the length of the transform's x axis sizes the caps: length 0.02 with capScale 1.5
        // gives 0.03.
        const float size = glm::length(glm::vec3(m[0])) * style->capScale;
        const glm::vec4 shrink = shrinkOf(*style, m);
        for (const glm::vec3 at : {glm::vec3(m[3]), glm::vec3(m * glm::vec4(0, 0, -1, 1))}) {
            // This constructor puts size on the whole diagonal, w included, so the last column
            // must be replaced by the position with w = 1.
            glm::mat4 cap(size);
            cap[3] = glm::vec4(at, 1);
            batches.Add(style->cap, flags, cap, color, *shader, lastMaterial, eye, MeshFacing::ToCamera, shrink);
        }
    }
}

} // namespace eng
