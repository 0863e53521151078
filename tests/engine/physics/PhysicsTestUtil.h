#pragma once
// Shared helpers for the physics tests: a world with a recording log, a Step
// that returns its events, and a compact text form of an event stream
// ("+ab" = Enter self a other b, "-ba" = Leave self b other a) where a volume
// is named by its user value read as a character.
#include "engine/base/Log.h"
#include "engine/physics/PhysicsWorld.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace physics_test {

inline std::string Text(const std::vector<eng::TriggerEvent>& events) {
    std::string s;
    for (const eng::TriggerEvent& e : events) {
        if (!s.empty()) s += ' ';
        s += e.kind == eng::TriggerEvent::Kind::Enter ? '+' : '-';
        s += static_cast<char>(e.selfUser);
        s += static_cast<char>(e.otherUser);
    }
    return s;
}

inline eng::VolumeDesc SphereDesc(glm::vec3 position, float radius, char name, int layer = 0, bool trigger = true) {
    eng::VolumeDesc d;
    d.shape.type = eng::ShapeType::Sphere;
    d.shape.radius = radius;
    d.position = position;
    d.layer = layer;
    d.isTrigger = trigger;
    d.user = static_cast<std::uint64_t>(name);
    return d;
}

class PhysicsTest : public ::testing::Test {
protected:
    std::vector<eng::TriggerEvent> Step() {
        std::vector<eng::TriggerEvent> events;
        world.Step(events);
        return events;
    }
    std::string StepText() { return Text(Step()); }

    eng::VolumeId Sphere(glm::vec3 position, float radius, char name, int layer = 0, bool trigger = true) {
        return world.Add(SphereDesc(position, radius, name, layer, trigger));
    }
    void MoveTo(eng::VolumeId id, glm::vec3 position) {
        world.SetTransform(id, position, glm::quat(1, 0, 0, 0), glm::vec3(1));
    }

    eng::RecordingLogSink log;
    eng::PhysicsWorld world;
};

} // namespace physics_test
