#pragma once
// Tweens: a value of a scene object animated towards a target over a
// duration with an easing curve.
//
//   eng::TweenLocalScale(sphere, start, 0.4f).SetEase(eng::Ease::OutElastic);
//   eng::TweenLocalScale(sphere, big, 0.05f).OnComplete([ref] { ... });
//
// A tween belongs to its target object. It reads its start value when it
// begins (after its delay), is advanced by the World after the frame's
// updates, and sets the final value exactly on its last frame before calling
// its completion action. A tween whose target has been destroyed ends quietly:
// no further writes, no completion. CancelTweens(object) ends every tween of
// an object where it stands, without completion. With loops, a cycle restarts
// from the start value or, ping-pong, runs back; the completion action runs
// after the last cycle (never for endless loops).
//
// A tween may chase a moving goal: TweenPositionTo reads its goal object's
// world position on every frame it runs, so the object arrives wherever the
// goal stands on the tween's last frame. IsTweening(object) tells whether any
// tween of the object is still running (waiting out its delay counts).
#include "engine/anim/Easing.h"
#include "engine/scene/Material.h"
#include "engine/scene/Object.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <functional>
#include <memory>
#include <vector>

namespace eng {

class GameObject;
class TweenManager;

enum class LoopType { Restart, PingPong };

class TweenHandle {
public:
    TweenHandle() = default;
    TweenHandle(TweenManager* manager, std::uint64_t id) : m_manager(manager), m_id(id) {}

    TweenHandle& SetEase(Ease ease);
    TweenHandle& SetDelay(float seconds);
    // `cycles` < 0 loops forever; 1 is a single run.
    TweenHandle& SetLoops(int cycles, LoopType type = LoopType::Restart);
    TweenHandle& OnComplete(std::function<void()> action);
    void Kill();
    bool IsActive() const;
    explicit operator bool() const { return IsActive(); }

private:
    TweenManager* m_manager = nullptr;
    std::uint64_t m_id = 0;
};

namespace detail {
// What a tween animates. Transform values are kept in the tween itself; the
// rare colour and free-float tweens carry their own functions.
enum class TweenKind : std::uint8_t {
    Position,
    PositionTowards,
    LocalPosition,
    Height,
    LocalScale,
    LocalScaleY,
    Rotation,
    RotationAngles,
    LocalRotation,
    Custom
};
struct TweenAccess; // lets the Tween* functions below add to a World's tweens
} // namespace detail

// Every tween of a World, advanced by it once a frame; made through the
// Tween* functions below. Tweens are kept by value in one array, in the
// order they were made, so a frame with thousands of them walks memory
// once; finished ones leave it in one sweep at the end of the update.
class TweenManager {
public:
    TweenManager();
    ~TweenManager();
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;

    void CancelAll(ObjectId target);
    bool IsTweening(ObjectId target) const;
    std::size_t Count() const; // tweens still running

private:
    friend class TweenHandle;
    friend class World;
    friend struct detail::TweenAccess;

    using Kind = detail::TweenKind;
    struct Custom {
        std::function<void()> begin;      // reads the start value
        std::function<void(float)> apply; // eased progress: 0 = start, 1 = end
    };
    struct Tween {
        ObjectId target;
        std::uint32_t slot = 0; // in m_slots, for handles
        Kind kind = Kind::Custom;
        Ease ease = Ease::Linear;
        LoopType loop = LoopType::Restart;
        bool begun = false;
        bool dead = false;
        float duration = 0;
        float delay = 0;
        float elapsed = 0;
        int cycles = 1;
        int cycle = 0;
        glm::vec4 from{0}, to{0}; // vec3 in xyz, a height in x, a quaternion as (x, y, z, w)
        ObjectId goal;            // PositionTowards: `to` follows its world position
        std::unique_ptr<Custom> custom;
        std::function<void()> onComplete;
    };
    // A handle's id is (generation << 32) | slot; a slot names the tween's
    // place in m_tweens, or in m_incoming (at place - m_tweens.size()) for
    // one made during Update, which starts with the next frame.
    struct Slot {
        std::uint32_t generation = 1;
        std::uint32_t place = 0;
    };

    TweenHandle Add(Tween tween);
    void Update(float deltaTime);
    Tween* Find(std::uint64_t id);
    static void Begin(Tween& t, GameObject& target);
    static void Apply(Tween& t, GameObject& target, float p);

    std::vector<Tween> m_tweens;
    std::vector<Tween> m_incoming; // made during Update
    std::vector<Slot> m_slots;
    std::vector<std::uint32_t> m_freeSlots;
    bool m_updating = false;
};

TweenHandle TweenPosition(GameObject& o, glm::vec3 to, float duration);
// World position from where the object stands when the tween begins to
// `goal`'s world position as it is on each frame: eased progress p puts the
// object at mix(start, goal now, p), and the last frame puts it exactly on
// the goal. A goal that is destroyed first leaves the tween heading for the
// last position it had; the tween still completes.
TweenHandle TweenPositionTo(GameObject& o, const GameObject& goal, float duration);
TweenHandle TweenLocalPosition(GameObject& o, glm::vec3 to, float duration);
// World height (y) only.
TweenHandle TweenHeight(GameObject& o, float y, float duration);
TweenHandle TweenLocalScale(GameObject& o, glm::vec3 to, float duration);
// Local scale y only; x and z keep whatever they are on each frame.
TweenHandle TweenLocalScaleY(GameObject& o, float y, float duration);
// Along the shorter arc (spherical interpolation).
TweenHandle TweenRotation(GameObject& o, glm::quat to, float duration);
// World rotation as angles: the object's present Euler angles (see
// EulerAngles) go to `eulerDegrees` each on its own, linearly in the eased
// progress, so a turn from 0 to 270 degrees about one axis passes 135 on
// the way (the long way round, as authored) where TweenRotation would go
// back by 90. The last frame sets exactly RotationFromEuler(eulerDegrees).
TweenHandle TweenRotationAngles(GameObject& o, glm::vec3 eulerDegrees, float duration);
TweenHandle TweenLocalRotation(GameObject& o, glm::quat to, float duration);
// A material colour property, tied to `owner` (usually the renderer's object).
TweenHandle TweenColor(GameObject& owner, MaterialPtr material, std::string property, glm::vec4 to, float duration);
// Any float: `setter` gets from..to; tied to `owner`.
TweenHandle TweenFloat(GameObject& owner, float from, float to, float duration, std::function<void(float)> setter);
void CancelTweens(GameObject& o);
bool IsTweening(const GameObject& o);

// Euler angles in degrees (x about the right axis, y about up, z about
// forward), applied z first, then x, then y: q = Ry * Rx * Rz. EulerAngles
// gives each angle in [0, 360); with x at +-90 (straight up or down) the
// roll is folded into y and z is 0.
glm::vec3 EulerAngles(glm::quat q);
glm::quat RotationFromEuler(glm::vec3 degrees);

} // namespace eng
