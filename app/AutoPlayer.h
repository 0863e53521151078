#pragma once
// The scripted player: solves the loaded puzzle the way a person would, only
// by moving the simulated hand devices and pressing and releasing their
// buttons, so that the real triggers, connection handlers and lines do all
// the work. In a seeded order it draws every edge of the model, with some
// multi-vertex streaks and a few false lines that it then deletes (once by
// touching a vertex, once by touching the line). With sway on, the head
// moves as a player's does in a headset, every frame.
//
// The player starts once the puzzle is fully set up (every vertex of the
// model placed, the triangles known), however many frames that takes. Hand
// targets on the model are world positions, turned into the tracking space
// of the rig ("XR Origin") as they are reached, so the player still finds
// the model after zooming, turning or moving the rig.
#include "engine/base/Random.h"
#include "engine/xr/ScriptedXrBackend.h"

#include <glm/vec3.hpp>

#include <cstdint>
#include <cstdio>
#include <deque>
#include <vector>

namespace eng {
class GameObject;
class World;
} // namespace eng
namespace Vorn::MeshScene {
class SO_MeshState;
class Mesh_VertexData;
} // namespace Vorn::MeshScene

namespace app {

// The head of a player standing still in a headset, `seconds` into the run:
// a few millimetres of drift and a fraction of a degree of turn, at about
// 0.3 Hz, around the resting head pose (1.5 m up, looking ahead).
eng::XrPose HeadSwayPose(double seconds);

class AutoPlayer {
public:
    struct Stats {
        int lines = 0;      // lines made, true and false, the last stroke included
        int falseLines = 0; // of which false
        int strokes = 0;
    };

    // `out` receives one line per completed face (may be null).
    AutoPlayer(eng::World& world, eng::ScriptedXrBackend& xr, Vorn::MeshScene::SO_MeshState& state, std::uint64_t seed,
               std::FILE* out);

    // Moves the head every frame (HeadSwayPose) instead of holding it still.
    void SetHeadSway(bool sway) { m_sway = sway; }

    // Sets the devices for the coming frame. Call before every World::Step.
    void BeforeFrame();
    // Reports faces completed by the frame. Call after every World::Step.
    void AfterFrame();
    bool IsComplete() const;
    // Every vertex of the model is placed and the triangles are known.
    bool IsSetUp() const;
    // Nothing left to do until something new is planned.
    bool IsIdle() const { return m_steps.empty(); }
    // Both grips held, the hands spread apart by `spread` metres and turned
    // `degrees` about the vertical through their midpoint, both let go in
    // the same frame: the two-hand zoom and turn.
    void PlanZoomAndTurn(float spread, float degrees);
    // One hand into the middle of the model, grip held, a short swing at
    // `velocity` (tracking space, m/s), grip let go: a throw.
    void PlanGrabAndThrow(eng::XrNode hand, glm::vec3 velocity);
    // The middle of the model's vertices, in the world; the model object's
    // position when it has none.
    glm::vec3 ModelCentre() const;
    // The puzzle is complete and its completion sequence is over: the lines
    // have shrunk away and the lines and vertices are gone.
    bool IsCompletionOver() const;
    int CompleteFaces() const;
    int TotalFaces() const;
    const Stats& GetStats() const { return m_stats; }

private:
    enum class Kind { Move, Nudge, Velocity, ReachModel, Press, Release, Wait, Check };
    struct Step {
        Kind kind = Kind::Wait;
        eng::XrNode hand = eng::XrNode::RightHand;
        glm::vec3 position{0}; // Nudge: the move; Velocity: the velocity
        bool world = false;    // Move: `position` is in the world, not in tracking space
        eng::XrButton button = eng::XrButton::Trigger;
        int frames = 0;
        std::vector<int> path; // Check: the vertices joined, in order
        bool falseLine = false;
    };
    void Plan();
    void CountStroke(const Step& check);
    void PlanStroke(const std::vector<int>& path, bool falseLine);
    void PlanDeleteAtVertex(int vertex);
    void PlanDeleteAtLine(int a, int b);
    void MoveTouchRelease(eng::XrNode hand, glm::vec3 at, eng::XrButton button);
    void Push(Step s) { m_steps.push_back(std::move(s)); }
    void Move(eng::XrNode hand, glm::vec3 p);        // tracking space
    void MoveToWorld(eng::XrNode hand, glm::vec3 p); // the world, as it is when reached
    void Button(eng::XrNode hand, eng::XrButton button, bool held);
    glm::vec3 ToTracking(glm::vec3 world) const;
    eng::GameObject* Rig() const;
    eng::GameObject* ModelObject() const;
    void Wait(int frames);
    glm::vec3 VertexPosition(int id) const;
    glm::vec3 FreePoint(eng::XrNode hand) const;
    Vorn::MeshScene::Mesh_VertexData* Vertex(int id) const;
    int Undrawn(const Vorn::MeshScene::Mesh_VertexData& v) const;
    bool Joined(int a, int b) const;
    int PickOpenVertex();
    eng::XrNode PickHand();

    eng::World& m_world;
    eng::ScriptedXrBackend& m_xr;
    Vorn::MeshScene::SO_MeshState& m_state;
    eng::Random m_random;
    std::FILE* m_out;
    std::deque<Step> m_steps;
    std::vector<int> m_open; // vertices that may still have undrawn edges
    bool m_openBuilt = false;
    std::size_t m_reported = 0; // slots of CompleteTriangles reported
    int m_reportedFaces = 0;
    std::vector<std::pair<int, int>> m_falsePairs; // false lines drawn, to delete
    int m_falseLinesPlanned = 0;
    int m_falseLineBudget = 0;
    int m_deleteKind = 0;
    int m_strokesSinceFalse = 0;
    int m_startFrames = 0;
    mutable bool m_setUp = false;
    mutable glm::vec3 m_modelCentre{0}; // in the model's space, taken once set up
    long m_frame = 0;
    float m_frameTime = 1.0f / 90.0f;
    bool m_sway = false;
    Stats m_stats;
};

} // namespace app
