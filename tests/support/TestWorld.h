#pragma once
// A headless world for tests: fixed 1/90 s frames, seeded random numbers, a
// scripted XR backend and a log sink that records errors.
#include "engine/base/Log.h"
#include "engine/scene/World.h"
#include "engine/xr/ScriptedXrBackend.h"

#include <string>
#include <vector>

namespace testing_support {

inline constexpr float kFrame = 1.0f / 90.0f;

class TestWorld {
public:
    explicit TestWorld(float frameTime = kFrame, std::uint64_t seed = 1234) {
        world.GetClock().SetFixedFrameTime(frameTime);
        world.GetClock().SetPhysicsStepTime(frameTime);
        world.GetRandom().Seed(seed);
        auto backend = std::make_unique<eng::ScriptedXrBackend>();
        xr = backend.get();
        world.SetInputBackend(std::move(backend));
    }
    eng::Scene& NewScene(std::string name = "Test") { return world.CreateScene(std::move(name)); }
    void Frame(int n = 1) { world.StepFrames(n); }
    void Seconds(double s) { world.StepSeconds(s); }

    eng::RecordingLogSink log;
    eng::World world;
    eng::ScriptedXrBackend* xr = nullptr;
};

// Records lifecycle callbacks as "name:Hook" strings into a shared journal.
class Journal {
public:
    void Add(std::string entry) { entries.push_back(std::move(entry)); }
    std::vector<std::string> entries;
    void Clear() { entries.clear(); }
};

} // namespace testing_support
