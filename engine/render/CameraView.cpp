/*
 * Builds the matrices for a picture from a camera pose and converts between world points and
 * pixels. FromCamera hands its owner's pose to FromPose, which brings unusable input into range
 * before deriving the matrices. Both pixel conversions let y run down the picture, so a ray
 * through a projected point's pixel leads back to that point.
 */
#include "engine/render/CameraView.h"

#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>

namespace eng {

CameraView CameraView::FromPose(glm::vec3 position, glm::quat rotation, float fieldOfView, float nearClip,
                                float farClip, int width, int height) {
    CameraView v;
    v.position = position;
    v.rotation = glm::normalize(rotation);
    v.fieldOfView = std::clamp(fieldOfView, 1.0f, 179.0f);
    v.nearClip = nearClip > 0 ? nearClip : 0.01f;
    // A far plane that is not beyond the near one is replaced: near 0.5 with far 0.2 gives far
    // 500.
    v.farClip = farClip > v.nearClip ? farClip : v.nearClip * 1000.0f;
    v.width = std::max(width, 1);
    v.height = std::max(height, 1);
    const glm::mat4 cameraToWorld = glm::translate(glm::mat4(1), position) * glm::mat4_cast(v.rotation);
    // The inverse leaves points ahead at positive z; the mirror then puts a point 5 ahead at z -5,
    // as glm::perspective expects.
    v.view = glm::scale(glm::mat4(1), glm::vec3(1, 1, -1)) * glm::inverse(cameraToWorld);
    v.projection = glm::perspective(glm::radians(v.fieldOfView), v.Aspect(), v.nearClip, v.farClip);
    return v;
}

CameraView CameraView::FromCamera(const Camera& camera, int width, int height) {
    const GameObject& o = camera.Owner();
    return FromPose(o.Position(), o.Rotation(), camera.fieldOfView, camera.nearClip, camera.farClip, width, height);
}

std::optional<glm::vec2> CameraView::WorldToPixel(glm::vec3 world) const {
    const glm::vec4 clip = ViewProjection() * glm::vec4(world, 1);
    // Here clip.w is the distance ahead along the forward axis. Points outside the picture or the
    // clip range still get coordinates.
    if (clip.w <= 1e-6f) return std::nullopt;
    const glm::vec2 ndc = glm::vec2(clip) / clip.w;
    return glm::vec2((ndc.x * 0.5f + 0.5f) * float(width), (0.5f - ndc.y * 0.5f) * float(height));
}

void CameraView::PixelToRay(glm::vec2 pixel, glm::vec3& origin, glm::vec3& direction) const {
    const float ndcX = pixel.x / float(width) * 2.0f - 1.0f;
    const float ndcY = 1.0f - pixel.y / float(height) * 2.0f;
    const float t = std::tan(glm::radians(fieldOfView) * 0.5f);
    origin = position;
    direction = glm::normalize(rotation * glm::vec3(ndcX * t * Aspect(), ndcY * t, 1.0f));
}

const Camera* FindMainCamera(const World& world) {
    for (const Camera* c : world.FindObjectsOfType<Camera>())
        if (c->isMain && c->Enabled() && !c->Owner().IsDestroyPending()) return c;
    return nullptr;
}

} // namespace eng
