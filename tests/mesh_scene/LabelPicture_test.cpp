// The vertex numbers as the player sees them: the first object of every
// pack, in the game's puzzle scene under its own sky, rendered from the
// start position and from the far side of the model. Every label that stands
// clear of the others must show its digits at least the minimum height, and
// bright against the disc behind them (4.5 : 1 or better).
#include "engine/render/Camera.h"
#include "engine/render/CameraView.h"
#include "engine/xr/DesktopXrBackend.h"
#include "menu/SO_ObjectPack.h"
#include "menu/SO_SceneObject.h"
#include "mesh_scene/Mesh_VertexData.h"
#include "tests/engine/render/RenderTestSupport.h"
#include "tests/support/PuzzleScene.h"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

using namespace render_test;
using Vorn::MeshScene::Mesh_VertexData;

constexpr int kPictureWidth = 1280, kPictureHeight = 720;

double Luminance(Rgb c) {
    auto channel = [](int v) {
        const double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b);
}

// The game's puzzle scene with `object` as the chosen object.
struct PackObjectScene {
    eng::AssetDatabase assets;
    testing_support::TestWorld t;
    Vorn::MeshScene::SO_MeshState* state = nullptr;

    explicit PackObjectScene(const std::string& objectName) {
        scenes::RegisterAssetTypes(assets);
        assets.LoadDirectory(testing_support::AssetDirectory());
        state = scenes::Find(assets, scenes::asset::MeshState);
        auto* starter = scenes::Find(assets, scenes::asset::SceneStarter);
        if (!starter)
            starter = &assets.Create<Vorn::Menu::SO_SceneStarter>(std::string(scenes::asset::SceneStarter.name));
        for (Vorn::Menu::SO_ObjectPack* pack : Vorn::Menu::PacksInMenuOrder(assets))
            for (Vorn::Menu::SO_SceneObject* o : pack->SceneObjects)
                if (o && o->Name() == objectName) starter->SceneObject = o;
        starter->IsTutorial = false;
        // The head where the desktop window puts it, as the game starts.
        eng::DesktopXrBackend window;
        window.Poll(1);
        eng::XrPose head;
        if (window.TryGetPose(eng::XrNode::Head, head)) t.xr->SetPose(eng::XrNode::Head, head);
        t.world.RegisterScene("Main", [this](eng::Scene& s) { scenes::BuildMainScene(s, assets); });
        t.world.LoadScene("Main");
        t.Frame();
        t.Seconds(4); // every vertex has popped in
    }
};

std::vector<std::string> FirstObjectOfEachPack() {
    eng::AssetDatabase assets;
    scenes::RegisterAssetTypes(assets);
    assets.LoadDirectory(testing_support::AssetDirectory());
    std::vector<std::string> names;
    for (const Vorn::Menu::SO_ObjectPack* pack : Vorn::Menu::PacksInMenuOrder(assets))
        if (!pack->SceneObjects.empty() && pack->SceneObjects.front())
            names.push_back(pack->SceneObjects.front()->Name());
    return names;
}

class LabelPictureTest : public RenderFixture {};

TEST_F(LabelPictureTest, NumbersReadOnEveryPacksFirstObjectFromTheStartAndFromBehind) {
    const std::vector<std::string> objects = FirstObjectOfEachPack();
    ASSERT_GE(objects.size(), 2u);
    const float minCap = Mesh_VertexData::kLabelCapPixels * float(kPictureHeight) / 720.0f;
    for (const std::string& name : objects) {
        PackObjectScene puzzle(name);
        std::vector<glm::vec3> labels;
        glm::vec3 centre(0);
        for (const auto& v : puzzle.state->Vertexes)
            if (const Mesh_VertexData* vertex = v.get()) {
                labels.push_back(vertex->Owner().Position());
                centre += labels.back();
            }
        ASSERT_FALSE(labels.empty()) << name;
        centre /= float(labels.size());
        const eng::Camera* camera = eng::FindMainCamera(puzzle.t.world);
        ASSERT_TRUE(camera) << name;
        const eng::CameraView start = eng::CameraView::FromCamera(*camera, kPictureWidth, kPictureHeight);
        const glm::vec3 behindEye = centre + (centre - start.position);
        const eng::CameraView behind = eng::CameraView::FromPose(
            behindEye, glm::quatLookAtLH(glm::normalize(centre - behindEye), glm::vec3(0, 1, 0)), start.fieldOfView,
            start.nearClip, start.farClip, kPictureWidth, kPictureHeight);
        for (const auto& [side, view] : {std::pair{"start", start}, std::pair{"behind", behind}}) {
            renderer->Render(puzzle.t.world, view);
            Picture p{kPictureWidth, kPictureHeight, {}};
            ASSERT_TRUE(renderer->ReadPixels(p.rgba));
            // Labels clear of every nearer label on the picture (a nearer
            // disc covers the ones behind it; nothing else is in the way at
            // the start, before any face is complete).
            std::vector<glm::vec2> at;
            std::vector<float> distance;
            for (const glm::vec3& l : labels) {
                at.push_back(view.WorldToPixel(l).value_or(glm::vec2(-1000)));
                distance.push_back(glm::distance(l, view.position));
            }
            // Inside the disc of a label at the least size: the digits and their disc.
            const int box = int(minCap * 0.7f);
            int checked = 0;
            for (std::size_t i = 0; i < at.size(); ++i) {
                if (!p.Inside(int(at[i].x) - box, int(at[i].y) - box) ||
                    !p.Inside(int(at[i].x) + box, int(at[i].y) + box))
                    continue;
                bool clear = true;
                for (std::size_t j = 0; j < at.size() && clear; ++j)
                    clear = j == i || distance[j] > distance[i] || glm::distance(at[i], at[j]) > 3.0f * float(box);
                if (!clear) continue;
                ++checked;
                // The digits: pixels much brighter than the darkest in the box.
                double darkest = 1, brightest = 0;
                for (int y = -box; y <= box; ++y)
                    for (int x = -box; x <= box; ++x) {
                        const double lum = Luminance(p.At(int(at[i].x) + x, int(at[i].y) + y));
                        darkest = std::min(darkest, lum);
                        brightest = std::max(brightest, lum);
                    }
                const double ratio = (brightest + 0.05) / (darkest + 0.05);
                EXPECT_GE(ratio, 4.5) << name << " from " << side << ": label " << i;
                int top = kPictureHeight, bottom = -1;
                for (int y = -box; y <= box; ++y)
                    for (int x = -box; x <= box; ++x) {
                        const double lum = Luminance(p.At(int(at[i].x) + x, int(at[i].y) + y));
                        if (lum > darkest + 0.6 * (brightest - darkest)) {
                            top = std::min(top, y);
                            bottom = std::max(bottom, y);
                        }
                    }
                EXPECT_GE(bottom - top + 1, int(minCap) - 1) << name << " from " << side << ": label " << i;
            }
            EXPECT_GT(checked, 0) << name << " from " << side << ": no label stands clear to be read";
        }
    }
}

} // namespace
