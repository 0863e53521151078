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
#include "engine/anim/Easing.h"
#include "engine/scene/Material.h"
#include "engine/scene/Object.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

namespace eng {

class GameObject;
class TweenManager;

namespace detail {
// One animated value, as the Tween* functions below describe it.
struct TweenSpec {
    ObjectId target;
    float duration = 0;
    std::function<void()> begin;      // reads the start value
    std::function<void(float)> apply; // eased progress: 0 = start, 1 = end
};
struct TweenAccess; // lets those functions add to a World's tweens
} // namespace detail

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

// Every tween of a World, advanced by it once a frame; made through the
// Tween* functions below.
class TweenManager {
public:
    void CancelAll(ObjectId target);
    std::size_t Count() const; // tweens still running

private:
    friend class TweenHandle;
    friend class World;
    friend struct detail::TweenAccess;
    using Spec = detail::TweenSpec;
    TweenHandle Add(Spec spec);
    void Update(float deltaTime);

    struct Tween {
        std::uint64_t id;
        Spec spec;
        Ease ease = Ease::Linear;
        float delay = 0;
        float elapsed = 0;
        int cycles = 1;
        int cycle = 0;
        LoopType loop = LoopType::Restart;
        bool begun = false;
        bool dead = false;
        std::function<void()> onComplete;
    };
    Tween* Find(std::uint64_t id);
    std::vector<std::unique_ptr<Tween>> m_tweens;
    std::unordered_map<std::uint64_t, Tween*> m_byId;
    std::uint64_t m_nextId = 1;
};

TweenHandle TweenPosition(GameObject& o, glm::vec3 to, float duration);
TweenHandle TweenLocalPosition(GameObject& o, glm::vec3 to, float duration);
// World height (y) only.
TweenHandle TweenHeight(GameObject& o, float y, float duration);
TweenHandle TweenLocalScale(GameObject& o, glm::vec3 to, float duration);
TweenHandle TweenRotation(GameObject& o, glm::quat to, float duration);
TweenHandle TweenLocalRotation(GameObject& o, glm::quat to, float duration);
// A material colour property, tied to `owner` (usually the renderer's object).
TweenHandle TweenColor(GameObject& owner, MaterialPtr material, std::string property, glm::vec4 to, float duration);
// Any float: `setter` gets from..to; tied to `owner`.
TweenHandle TweenFloat(GameObject& owner, float from, float to, float duration, std::function<void(float)> setter);
void CancelTweens(GameObject& o);

} // namespace eng
