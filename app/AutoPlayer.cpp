/*
 * Plays the puzzle from a queue of small steps: hand poses, button changes, waits and checks.
 * BeforeFrame applies steps to the scripted devices until a Wait ends its turn, and calls Plan
 * when the queue runs dry. Plan reads the shared mesh state and queues a delete, a false line or a
 * true stroke. The Check that closes a stroke compares the plan with the lines that really exist,
 * and hands false ones back to Plan for deletion. AfterFrame reports new faces and must follow the
 * world step that BeforeFrame prepared.
 */
#include "app/AutoPlayer.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/xr/DesktopXrBackend.h"
#include "mesh_scene/Mesh_CompletionStageHandler.h"
#include "mesh_scene/Mesh_Line.h"
#include "mesh_scene/Mesh_MeshInitializer.h"
#include "mesh_scene/Mesh_VertexData.h"
#include "mesh_scene/SO_MeshState.h"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace app {
namespace {

using Vorn::MeshScene::Mesh_VertexData;

// Frames to let a move or a button reach the handlers: the pose is applied
// during the frame's updates, the physics step of the next frame sees it,
// and buttons reach the shared input late in the frame.
constexpr int kSettle = 3;
// The vertices wait for their pop-in before the player starts.
constexpr double kStartDelaySeconds = 3.2;

bool Contains(const std::vector<int>& list, int v) { return std::find(list.begin(), list.end(), v) != list.end(); }

} // namespace

eng::XrPose HeadSwayPose(double seconds) {
    // Incommensurate rates near 0.3 Hz, so the drift never repeats exactly.
    constexpr double kTau = 6.283185307179586;
    // The sine stays within -1 and 1, so the factors below are the largest drift in metres and the
    // largest turn in degrees.
    const auto wave = [&](double hz, double phase) { return float(std::sin(kTau * hz * seconds + phase)); };
    eng::XrPose pose;
    pose.position = glm::vec3(0, eng::kDesktopEyeHeight, 0) +
                    glm::vec3(0.004f * wave(0.30, 0.0), 0.002f * wave(0.23, 1.3), 0.003f * wave(0.27, 2.1));
    const glm::vec3 turn =
        glm::radians(glm::vec3(0.3f * wave(0.21, 0.7), 0.5f * wave(0.30, 0.2), 0.2f * wave(0.33, 2.9)));
    pose.rotation = glm::quat(turn);
    return pose;
}

AutoPlayer::AutoPlayer(eng::World& world, eng::ScriptedXrBackend& xr, Vorn::MeshScene::SO_MeshState& state,
                       std::uint64_t seed, std::FILE* out)
    : m_world(world), m_xr(xr), m_state(state), m_random(seed ^ 0x5eed5eedull), m_out(out) {
    m_xr.SetPose(eng::XrNode::Head, {{0, eng::kDesktopEyeHeight, 0}, {1, 0, 0, 0}});
    // Move only queues a step, so the two rest poses are applied by hand below and the queue is
    // emptied. The hands are then in place before the first frame, and the poses are not played a
    // second time.
    Move(eng::XrNode::LeftHand, FreePoint(eng::XrNode::LeftHand));
    Move(eng::XrNode::RightHand, FreePoint(eng::XrNode::RightHand));
    for (const Step& s : m_steps) m_xr.SetPose(s.hand, {s.position, {1, 0, 0, 0}});
    m_steps.clear();
    m_frameTime = m_world.GetClock().IsFixed() ? m_world.GetClock().FixedFrameTime() : 1.0f / 90.0f;
    // About 288 frames at 90 a second. BeforeFrame counts them down only once the puzzle is set
    // up, so a slow set-up does not eat into the delay.
    m_startFrames = static_cast<int>(kStartDelaySeconds / m_frameTime);
}

Mesh_VertexData* AutoPlayer::Vertex(int id) const { return m_state.Vertex(id); }

// An unknown id gives the world's origin instead of failing.
glm::vec3 AutoPlayer::VertexPosition(int id) const {
    const Mesh_VertexData* v = Vertex(id);
    return v ? v->Owner().Position() : glm::vec3(0);
}

glm::vec3 AutoPlayer::FreePoint(eng::XrNode hand) const {
    // In front of the model, nearer the player: touching nothing.
    return {hand == eng::XrNode::LeftHand ? -0.35f : 0.35f, 1.25f, 0.0f};
}

// Both sizes become int before the subtraction, so it cannot wrap around. False lines are not
// counted, although they use up a vertex's NumberIndicator too.
int AutoPlayer::Undrawn(const Mesh_VertexData& v) const {
    return static_cast<int>(v.VertexConnections.size()) - static_cast<int>(v.TrueConnections.size());
}

// Looks only at the lists of `a`, and takes true and false lines alike.
bool AutoPlayer::Joined(int a, int b) const {
    const Mesh_VertexData* v = Vertex(a);
    return v && (Contains(v->TrueConnections, b) || Contains(v->FalseConnections, b));
}

// Once true, the answer is kept: the vertices vanish after completion, and the size test would
// then fail again. Until then each vertex of the mesh needs its entry, and each three indices
// their triangle, so 12 indices call for 4 triangles.
bool AutoPlayer::IsSetUp() const {
    if (m_setUp) return true;
    const auto* initializer = m_world.FindObjectOfType<Vorn::MeshScene::Mesh_MeshInitializer>();
    const eng::Mesh* mesh = initializer ? initializer->MainMesh.get() : nullptr;
    if (!mesh || mesh->positions.empty() || m_state.Vertexes.size() != mesh->positions.size() ||
        m_state.Triangles->size() != mesh->indices.size() / 3)
        return false;
    // The average is taken in local positions, so that ModelCentre can put it through the model's
    // present transform after the model has been moved, turned or scaled.
    glm::vec3 sum(0);
    for (const auto& v : m_state.Vertexes) {
        if (!v) return false;
        sum += v->Owner().LocalPosition();
    }
    m_modelCentre = sum / float(m_state.Vertexes.size());
    m_setUp = true;
    return true;
}

eng::GameObject* AutoPlayer::Rig() const {
    for (eng::Scene* scene : m_world.LoadedScenes())
        for (const auto& root : scene->Roots())
            if (root->Name() == "XR Origin") return root.get();
    return nullptr;
}

eng::GameObject* AutoPlayer::ModelObject() const {
    auto* stages = m_world.FindObjectOfType<Vorn::MeshScene::Mesh_CompletionStageHandler>();
    return stages ? &stages->Owner() : nullptr;
}

glm::vec3 AutoPlayer::ModelCentre() const {
    const eng::GameObject* model = ModelObject();
    return model ? model->TransformPoint(m_modelCentre) : glm::vec3(0);
}

// Undoes the rig's own position, turn and scale, since device poses are relative to the rig.
// Without a rig the point passes through unchanged.
glm::vec3 AutoPlayer::ToTracking(glm::vec3 world) const {
    const eng::GameObject* rig = Rig();
    return rig ? rig->InverseTransformPoint(world) : world;
}

int AutoPlayer::CompleteFaces() const { return static_cast<int>(m_state.CompleteTriangles.Count()); }
int AutoPlayer::TotalFaces() const { return static_cast<int>(m_state.Triangles->size()); }
// Without the first test an empty puzzle, 0 faces of 0, would count as solved before it is set up.
bool AutoPlayer::IsComplete() const { return TotalFaces() > 0 && CompleteFaces() == TotalFaces(); }
bool AutoPlayer::IsCompletionOver() const {
    return IsComplete() && m_state.Vertexes.empty() && m_state.Lines.Count() == 0;
}

eng::XrNode AutoPlayer::PickHand() {
    return m_random.Range(0, 2) == 0 ? eng::XrNode::LeftHand : eng::XrNode::RightHand;
}

void AutoPlayer::Move(eng::XrNode hand, glm::vec3 p) {
    Step s;
    s.kind = Kind::Move;
    s.hand = hand;
    s.position = p;
    Push(s);
}

// The world point is fixed when the step is queued; only its conversion to tracking space waits
// until the step runs, so a rig that moves in between is allowed for.
void AutoPlayer::MoveToWorld(eng::XrNode hand, glm::vec3 p) {
    Step s;
    s.kind = Kind::Move;
    s.hand = hand;
    s.position = p;
    s.world = true;
    Push(s);
}

void AutoPlayer::Button(eng::XrNode hand, eng::XrButton button, bool held) {
    Step s;
    s.kind = held ? Kind::Press : Kind::Release;
    s.hand = hand;
    s.button = button;
    Push(s);
}

void AutoPlayer::Wait(int frames) {
    Step s;
    s.kind = Kind::Wait;
    s.frames = frames;
    Push(s);
}

// The waits keep touch, press and release in separate frames, so that the handlers see them in
// that order. The hand ends at its free point, so the next action does not begin with a touch left
// over from this one.
void AutoPlayer::MoveTouchRelease(eng::XrNode hand, glm::vec3 at, eng::XrButton button) {
    MoveToWorld(hand, at);
    Wait(kSettle);
    Step press;
    press.kind = Kind::Press;
    press.hand = hand;
    press.button = button;
    Push(press);
    Wait(kSettle);
    Step release;
    release.kind = Kind::Release;
    release.hand = hand;
    release.button = button;
    Push(release);
    Wait(kSettle);
    Move(hand, FreePoint(hand));
    Wait(kSettle);
}

// The path needs at least two vertices. For {4, 7, 9} the hand presses at 4, goes out, in and out
// at 7, then into 9 and lets go; with two vertices the loop in the middle does not run. The button
// is the Step default, the trigger. The Check comes last, after a settling wait, so that the lines
// exist when CountStroke looks for them.
void AutoPlayer::PlanStroke(const std::vector<int>& path, bool falseLine) {
    const eng::XrNode hand = PickHand();
    MoveToWorld(hand, VertexPosition(path.front()));
    Wait(kSettle);
    Step press;
    press.kind = Kind::Press;
    press.hand = hand;
    Push(press);
    Wait(kSettle);
    // Through every vertex but the last: in, then out to a free point; the
    // handler joins the vertex as the hand leaves it and starts the next
    // line from there.
    Move(hand, FreePoint(hand));
    Wait(kSettle);
    for (std::size_t i = 1; i + 1 < path.size(); ++i) {
        MoveToWorld(hand, VertexPosition(path[i]));
        Wait(kSettle);
        Move(hand, FreePoint(hand));
        Wait(kSettle);
    }
    MoveToWorld(hand, VertexPosition(path.back()));
    Wait(kSettle);
    Step release;
    release.kind = Kind::Release;
    release.hand = hand;
    Push(release);
    Wait(kSettle);
    Move(hand, FreePoint(hand));
    Wait(kSettle);
    Step check;
    check.kind = Kind::Check;
    check.path = path;
    check.falseLine = falseLine;
    Push(check);
}

void AutoPlayer::PlanZoomAndTurn(float spread, float degrees) {
    using eng::XrNode;
    // Both hands out in front, then apart and round in small steps, as a
    // person's hands move over half a second.
    const glm::vec3 middle(0, eng::kDesktopEyeHeight - 0.25f, 0.35f);
    const float half = 0.2f;
    Move(XrNode::LeftHand, middle - glm::vec3(half, 0, 0));
    Move(XrNode::RightHand, middle + glm::vec3(half, 0, 0));
    Wait(kSettle);
    // With no Wait between them, both grips go down in the same frame; the same holds for letting
    // go.
    Button(XrNode::LeftHand, eng::XrButton::Grip, true);
    Button(XrNode::RightHand, eng::XrButton::Grip, true);
    Wait(kSettle);
    constexpr int kSteps = 30;
    for (int i = 1; i <= kSteps; ++i) {
        const float t = float(i) / kSteps;
        const float a = glm::radians(degrees * t);
        // Each hand takes half the spread. With a spread of 0.1 the arm grows from 0.2 to 0.25, so
        // the gap between the hands goes from 0.4 to 0.5. The right hand sits at plus the arm and
        // the left at minus it, which keeps their midpoint fixed.
        const glm::vec3 arm = glm::vec3(std::cos(a), 0, -std::sin(a)) * (half + 0.5f * spread * t);
        Move(XrNode::LeftHand, middle - arm);
        Move(XrNode::RightHand, middle + arm);
        Wait(1);
    }
    Wait(kSettle);
    Button(XrNode::LeftHand, eng::XrButton::Grip, false);
    Button(XrNode::RightHand, eng::XrButton::Grip, false);
    Wait(kSettle);
    Move(XrNode::LeftHand, FreePoint(XrNode::LeftHand));
    Move(XrNode::RightHand, FreePoint(XrNode::RightHand));
    Wait(kSettle);
}

void AutoPlayer::PlanGrabAndThrow(eng::XrNode hand, glm::vec3 velocity) {
    Step reach;
    reach.kind = Kind::ReachModel;
    reach.hand = hand;
    Push(reach);
    Wait(kSettle);
    Button(hand, eng::XrButton::Grip, true);
    Wait(kSettle * 2);
    // Push takes its own copy of the step, so `swing` can be changed and queued again below
    // without touching the first one.
    Step swing;
    swing.kind = Kind::Velocity;
    swing.hand = hand;
    swing.position = velocity;
    Push(swing);
    constexpr int kSwingFrames = 12;
    for (int i = 0; i < kSwingFrames; ++i) {
        Step nudge;
        nudge.kind = Kind::Nudge;
        nudge.hand = hand;
        // The hand really travels at the velocity it reports: 0.9 m/s at 90 frames a second is 1
        // cm a frame, 12 cm over the swing.
        nudge.position = velocity * m_frameTime;
        Push(nudge);
        Wait(1);
    }
    Button(hand, eng::XrButton::Grip, false);
    Wait(kSettle);
    // The velocity returns to zero only after the release has settled, so the device still reports
    // the swing as the grip opens.
    swing.position = glm::vec3(0);
    Push(swing);
    Move(hand, FreePoint(hand));
    Wait(kSettle);
}

void AutoPlayer::PlanDeleteAtVertex(int vertex) {
    MoveTouchRelease(PickHand(), VertexPosition(vertex), eng::XrButton::Primary);
}

void AutoPlayer::PlanDeleteAtLine(int a, int b) {
    // Touch the line half way along; whatever else is touched there goes too,
    // as it would for a person.
    MoveTouchRelease(PickHand(), (VertexPosition(a) + VertexPosition(b)) * 0.5f, eng::XrButton::Secondary);
}

// Returns a random vertex that has an edge left to draw and room for a line, or -1 when there is
// none or when the vertex drawn is blocked by false lines. The candidate list is built on the
// first call and only shrinks. Each pass returns or removes an entry, so the loop ends.
int AutoPlayer::PickOpenVertex() {
    if (!m_openBuilt) {
        m_openBuilt = true;
        m_open.clear();
        for (std::size_t i = 0; i < m_state.Vertexes.size(); ++i) m_open.push_back(static_cast<int>(i));
    }
    while (!m_open.empty()) {
        const int k = m_random.Range(0, static_cast<int>(m_open.size()));
        const Mesh_VertexData* v = Vertex(m_open[static_cast<std::size_t>(k)]);
        if (v && Undrawn(*v) > 0 && v->NumberIndicator() > 0) return m_open[static_cast<std::size_t>(k)];
        if (!v || Undrawn(*v) == 0) {
            // The last entry fills the gap, which avoids shifting the rest but changes the order:
            // removing index 1 from {0, 1, 2, 3} leaves {0, 3, 2}.
            m_open[static_cast<std::size_t>(k)] = m_open.back();
            m_open.pop_back();
            continue;
        }
        return -1; // an open vertex used up by false lines: delete those first
    }
    return -1;
}

// Queues one action at most, false lines to delete coming first. It may queue nothing; BeforeFrame
// then waits a frame and asks again.
void AutoPlayer::Plan() {
    // A false line left over: delete it, alternately by touching its vertex
    // and by touching the line itself.
    while (!m_falsePairs.empty()) {
        const auto [a, b] = m_falsePairs.back();
        const Mesh_VertexData* v = Vertex(a);
        // A pair leaves the list only when the vertex no longer records the false line. A delete
        // that missed is therefore tried again, and in the other way, since m_deleteKind moves on
        // with each attempt.
        if (!v || !Contains(v->FalseConnections, b)) {
            m_falsePairs.pop_back();
            continue;
        }
        if (m_deleteKind++ % 2 == 0) {
            PlanDeleteAtVertex(a);
        } else {
            PlanDeleteAtLine(a, b);
        }
        return;
    }
    // Zero means not worked out yet, which the clamp can never produce. 20 faces give 0, raised to
    // 2; 160 give 4; 400 give 10, cut to 6.
    if (m_falseLineBudget == 0) m_falseLineBudget = std::clamp(TotalFaces() / 40, 2, 6);

    // Now and then a false line, as a player who misjudged would draw.
    if (m_falseLinesPlanned < m_falseLineBudget && m_strokesSinceFalse >= 4 && m_state.Vertexes.size() > 3) {
        // The tries are limited because a small or nearly finished model may have no suitable
        // pair; the code then goes on to a true stroke.
        for (int tries = 0; tries < 40; ++tries) {
            const int a = m_random.Range(0, static_cast<int>(m_state.Vertexes.size()));
            const int b = m_random.Range(0, static_cast<int>(m_state.Vertexes.size()));
            const Mesh_VertexData* va = Vertex(a);
            const Mesh_VertexData* vb = Vertex(b);
            // A line can only be drawn between two different vertices that both still have room
            // for one.
            if (a == b || !va || !vb || va->NumberIndicator() == 0 || vb->NumberIndicator() == 0) continue;
            // Two vertices that share a triangle would make a true line, and a pair already joined
            // would add nothing new.
            if (!m_state.TriangleInComon(a, b).empty() || Joined(a, b)) continue;
            ++m_falseLinesPlanned;
            m_strokesSinceFalse = 0;
            PlanStroke({a, b}, true);
            return;
        }
    }

    const int start = PickOpenVertex();
    if (start < 0) return;
    // One line mostly; sometimes a streak through up to four vertices.
    const int wanted = std::max(1, std::min(m_random.Range(-2, 5), 4));
    std::vector<int> path{start};
    // `wanted` counts lines, and the path holds one vertex more: 3 stops at four vertices. Draws
    // from -2 to 1 all come out as a single line.
    while (static_cast<int>(path.size()) <= wanted) {
        const Mesh_VertexData* here = Vertex(path.back());
        std::vector<int> next;
        for (int n : here->VertexConnections) {
            const Mesh_VertexData* v = Vertex(n);
            if (!v || Contains(path, n) || Contains(here->TrueConnections, n)) continue;
            // A vertex passed through takes two more lines; the last one takes one.
            if (v->NumberIndicator() < 1) continue;
            next.push_back(n);
        }
        if (next.empty()) break;
        const int pick = next[static_cast<std::size_t>(m_random.Range(0, static_cast<int>(next.size())))];
        // The start is exempt, as only the line leaving it needs room. At a later vertex the
        // arriving line takes one and the leaving line another, so with an indicator of 1 the
        // stroke ends there.
        if (path.size() >= 2 && Vertex(path.back())->NumberIndicator() < 2) break;
        path.push_back(pick);
    }
    if (path.size() < 2) {
        // Its undrawn neighbours are all used up by false lines elsewhere.
        return;
    }
    ++m_strokesSinceFalse;
    PlanStroke(path, false);
}

// Counts what was really joined, not what was planned. If {4, 7, 9} joined 4 to 7 but missed 9,
// that is one stroke and one line. False lines that exist go to m_falsePairs, where Plan finds
// them.
void AutoPlayer::CountStroke(const Step& check) {
    ++m_stats.strokes;
    for (std::size_t i = 0; i + 1 < check.path.size(); ++i)
        if (Joined(check.path[i], check.path[i + 1])) {
            ++m_stats.lines;
            if (check.falseLine) {
                ++m_stats.falseLines;
                m_falsePairs.emplace_back(check.path[i], check.path[i + 1]);
            }
        }
}

void AutoPlayer::BeforeFrame() {
    // Comes before the set-up test and the start delay, so the head moves from the first frame on.
    if (m_sway) m_xr.SetPose(eng::XrNode::Head, HeadSwayPose(double(m_frame) * m_frameTime));
    ++m_frame;
    if (!IsSetUp()) return;
    if (m_startFrames > 0) {
        --m_startFrames;
        return;
    }
    // Steps run back to back until a Wait returns, so whatever is queued between two waits reaches
    // the devices in the same frame.
    while (true) {
        if (m_steps.empty()) {
            // Only planning stops on completion; steps queued from outside, such as a zoom or a
            // throw, are still played.
            if (IsComplete()) return;
            Plan();
            // Without this Wait, a Plan that queued nothing would be called over and over within
            // the same frame.
            if (m_steps.empty()) {
                Wait(1);
            }
        }
        Step& s = m_steps.front();
        switch (s.kind) {
        case Kind::Move: m_xr.SetPose(s.hand, {s.world ? ToTracking(s.position) : s.position, {1, 0, 0, 0}}); break;
        case Kind::ReachModel: m_xr.SetPose(s.hand, {ToTracking(ModelCentre()), {1, 0, 0, 0}}); break;
        case Kind::Nudge: {
            eng::XrPose pose;
            // The move is added to wherever the hand is now, so successive nudges add up.
            m_xr.TryGetPose(s.hand, pose);
            pose.position += s.position;
            m_xr.SetPose(s.hand, pose);
            break;
        }
        case Kind::Velocity: m_xr.SetVelocity(s.hand, s.position); break;
        case Kind::Press: m_xr.SetButton(s.hand, s.button, true); break;
        case Kind::Release: m_xr.SetButton(s.hand, s.button, false); break;
        case Kind::Check: CountStroke(s); break;
        case Kind::Wait:
            // Wait(3) returns on three calls, with 2, 1 and 0 left, so three world steps see the
            // devices as they are before the next step runs. The finished Wait is removed but
            // still ends this call.
            if (--s.frames > 0) return;
            m_steps.pop_front();
            return;
        }
        m_steps.pop_front();
    }
}

void AutoPlayer::AfterFrame() {
    // The stroke that completes the puzzle is counted now, while its lines
    // exist: the completion sequence shrinks them away, and a run may end
    // before the stroke's own check comes round.
    if (IsComplete()) {
        for (auto it = m_steps.begin(); it != m_steps.end();) {
            if (it->kind != Kind::Check) {
                ++it;
                continue;
            }
            CountStroke(*it);
            // Erasing the Check keeps BeforeFrame from counting the same stroke again. The erase
            // invalidates the iterator, so the loop goes on from the one it returns.
            it = m_steps.erase(it);
        }
    }
    const auto& complete = m_state.CompleteTriangles;
    // The slot count serves as a bookmark: equal means nothing was added since the last report,
    // and otherwise only the newer slots are visited.
    if (complete.SlotCount() == m_reported) return;
    int n = m_reportedFaces;
    complete.ForEachSince(m_reported, [&](const auto* t) {
        ++n;
        if (m_out) std::fprintf(m_out, "face %d/%d: %d %d %d\n", n, TotalFaces(), t->x, t->y, t->z);
    });
    // Both marks advance even when m_out is null, and the face numbers carry on from one frame to
    // the next.
    m_reportedFaces = n;
    m_reported = complete.SlotCount();
}

} // namespace app
