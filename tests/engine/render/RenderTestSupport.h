#pragma once
// An offscreen GL context and renderer shared by a test program, a headless
// world to draw, and pixel helpers. Without any GL context the tests fail
// with the reason instead of crashing.
#include "engine/render/Camera.h"
#include "engine/render/Color.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SkyMaterial.h"
#include "engine/render/gl/GlContext.h"
#include "engine/render/gl/Renderer.h"
#include "tests/support/TestWorld.h"

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace render_test {

using Rgb = glm::ivec3;

inline Rgb ToBytes(glm::vec4 srgb) {
    return Rgb(int(srgb.r * 255.0f + 0.5f), int(srgb.g * 255.0f + 0.5f), int(srgb.b * 255.0f + 0.5f));
}

struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;

    bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    Rgb At(int x, int y) const {
        const std::size_t i = (std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4;
        return {rgba[i], rgba[i + 1], rgba[i + 2]};
    }
    Rgb At(glm::vec2 p) const { return At(int(p.x), int(p.y)); }
    // Pixels within `tolerance` (per channel) of `color` in the square of
    // half-size `radius` around `centre`.
    int Count(glm::vec2 centre, int radius, Rgb color, int tolerance = 3) const {
        int n = 0;
        for (int y = int(centre.y) - radius; y <= int(centre.y) + radius; ++y)
            for (int x = int(centre.x) - radius; x <= int(centre.x) + radius; ++x)
                if (Inside(x, y) && Near(At(x, y), color, tolerance)) ++n;
        return n;
    }
    static bool Near(Rgb a, Rgb b, int tolerance) {
        const Rgb d = glm::abs(a - b);
        return d.r <= tolerance && d.g <= tolerance && d.b <= tolerance;
    }
};

inline ::testing::AssertionResult Near(Rgb actual, Rgb expected, int tolerance = 3) {
    if (Picture::Near(actual, expected, tolerance)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << actual.r << ", " << actual.g << ", " << actual.b
                                         << "), expected (" << expected.r << ", " << expected.g << ", " << expected.b
                                         << ") within " << tolerance;
}

// One context for the whole program, as contexts are slow to make. It is
// made by the first render test and ended when the tests are over, before
// the program's exit handlers run: the driver's threads are gone by the time
// a leak checker stops the world.
class GlEnvironment : public ::testing::Environment {
public:
    static std::unique_ptr<eng::GlContext>& Context() {
        static std::unique_ptr<eng::GlContext> context;
        return context;
    }
    void TearDown() override { Context().reset(); }
};
inline ::testing::Environment* const kGlEnvironment = ::testing::AddGlobalTestEnvironment(new GlEnvironment);

class RenderFixture : public ::testing::Test {
protected:
    static constexpr int kWidth = 320;
    static constexpr int kHeight = 200;

    static void SetUpTestSuite() {
        if (!Context()) Context() = eng::GlContext::CreateOffscreen();
    }
    static std::unique_ptr<eng::GlContext>& Context() { return GlEnvironment::Context(); }

    void SetUp() override {
        ASSERT_TRUE(Context()) << "No OpenGL 3.3 context could be created offscreen on this machine "
                                  "(Mesa's EGL and llvmpipe are needed: libegl-mesa0, libgl1-mesa-dri)";
        renderer = std::make_unique<eng::Renderer>();
        ASSERT_TRUE(renderer->Init(Settings())) << "the renderer could not be set up";
        scene = &tw.NewScene();
    }
    virtual eng::RendererSettings Settings() const { return {}; }

    // A main camera at `position` looking at `target`.
    eng::Camera& AddCamera(glm::vec3 position = {0, 1.6f, 0}, glm::vec3 target = {0, 1.6f, 1}) {
        eng::GameObject& o = scene->CreateObject("camera");
        o.SetPosition(position);
        o.LookAt(target);
        auto& camera = o.Add<eng::Camera>();
        camera.fieldOfView = 60;
        return camera;
    }
    eng::SkyMaterial& AddSky(glm::vec4 top, glm::vec4 middle, glm::vec4 bottom) {
        return scene->CreateObject("sky").Add<eng::SkyMaterial>(eng::MakeSkyMaterial(bottom, middle, top));
    }
    eng::GameObject& AddMesh(eng::MeshPtr mesh, eng::MaterialPtr material, glm::vec3 position,
                             eng::GameObject* parent = nullptr) {
        eng::GameObject& o = parent ? parent->AddChild("mesh") : scene->CreateObject("mesh");
        o.SetPosition(position);
        o.Add<eng::MeshFilter>(std::move(mesh));
        o.Add<eng::MeshRenderer>(std::move(material));
        return o;
    }
    static eng::MaterialPtr Colored(glm::vec4 color) {
        auto m = std::make_shared<eng::Material>("m", "Lit");
        m->SetColor(color);
        return m;
    }

    Picture Render(int width = kWidth, int height = kHeight) {
        renderer->Render(tw.world, width, height);
        Picture p{width, height, {}};
        EXPECT_TRUE(renderer->ReadPixels(p.rgba));
        return p;
    }
    glm::vec2 Project(glm::vec3 world) const {
        const auto p = renderer->LastView().WorldToPixel(world);
        EXPECT_TRUE(p.has_value());
        return p.value_or(glm::vec2(-1));
    }

    testing_support::TestWorld tw;
    eng::Scene* scene = nullptr;
    std::unique_ptr<eng::Renderer> renderer;
};

} // namespace render_test
