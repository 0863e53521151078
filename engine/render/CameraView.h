#pragma once
// Where a picture is taken from: a camera pose turned into view and projection
// matrices for a picture of a given size, and the projection of world points
// to pixels (tests, screen-space picking).
//
// World axes: X right, Y up, Z forward (an object's forward is +Z). The view
// matrix maps to OpenGL eye space (X right, Y up, looking down -Z), so it
// mirrors Z; a triangle faces the viewer when cross(b - a, c - a) points at
// it, the convention of Mesh::RecalculateNormals.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <optional>

namespace eng {

class Camera;
class World;

struct CameraView {
    glm::vec3 position{0};
    glm::quat rotation{1, 0, 0, 0};
    float fieldOfView = 90.0f; // vertical, degrees
    float nearClip = 0.01f;
    float farClip = 200.0f;
    int width = 1;
    int height = 1;
    glm::mat4 view{1};       // world to eye
    glm::mat4 projection{1}; // eye to clip

    // A view at the given world pose. Sizes below 1 count as 1.
    static CameraView FromPose(glm::vec3 position, glm::quat rotation, float fieldOfView, float nearClip, float farClip,
                               int width, int height);
    // The view through `camera` at its object's world pose (scale ignored).
    static CameraView FromCamera(const Camera& camera, int width, int height);

    glm::mat4 ViewProjection() const { return projection * view; }
    float Aspect() const { return float(width) / float(height); }
    // Pixel coordinates of a world point: x right, y down from the picture's
    // top-left corner, pixel (i, j) covering [i, i+1) x [j, j+1). Empty for
    // points behind the camera (or on its plane).
    std::optional<glm::vec2> WorldToPixel(glm::vec3 world) const;
    // The world-space ray from the camera through a pixel position; the
    // direction is unit length.
    void PixelToRay(glm::vec2 pixel, glm::vec3& origin, glm::vec3& direction) const;
};

// The camera the player's view uses: the first enabled main camera on an
// active object of the loaded scenes, nullptr when there is none.
const Camera* FindMainCamera(const World& world);

} // namespace eng
