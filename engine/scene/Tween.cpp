/*
 * Runs tweens from creation to clean-up. The Tween* functions fill in a record and add it to the
 * World's manager, which returns a handle made of a slot and a generation. Update then walks the
 * records in order, reads the start value once the delay is over, writes the eased value to the
 * target and closes with a sweep that removes dead records. Killing or cancelling only marks a
 * record dead, so the array stays put during the walk even when setters and completion actions
 * make or end tweens. The Euler helpers at the end serve the angle-based rotation tween.
 */
#include "engine/scene/Tween.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

#include <algorithm>
#include <cmath>

namespace eng {

// Like the other setters, this does nothing on an empty handle or one whose tween has ended, so a
// chain of calls needs no check.
TweenHandle& TweenHandle::SetEase(Ease ease) {
    if (m_manager)
        if (auto* t = m_manager->Find(m_id)) t->ease = ease;
    return *this;
}

TweenHandle& TweenHandle::SetDelay(float seconds) {
    if (m_manager)
        if (auto* t = m_manager->Find(m_id)) t->delay = std::max(0.0f, seconds);
    return *this;
}

TweenHandle& TweenHandle::SetLoops(int cycles, LoopType type) {
    if (m_manager)
        if (auto* t = m_manager->Find(m_id)) {
            // Zero would count as endless in Update, which finishes a tween only when cycles is
            // above 0, so it becomes a single run.
            t->cycles = cycles == 0 ? 1 : cycles;
            t->loop = type;
        }
    return *this;
}

TweenHandle& TweenHandle::OnComplete(std::function<void()> action) {
    if (m_manager)
        if (auto* t = m_manager->Find(m_id)) t->onComplete = std::move(action);
    return *this;
}

// Only marks the tween: the completion action is not run, and the slot stays taken until Update's
// closing sweep.
void TweenHandle::Kill() {
    if (m_manager)
        if (auto* t = m_manager->Find(m_id)) t->dead = true;
}

bool TweenHandle::IsActive() const { return m_manager && m_manager->Find(m_id) != nullptr; }

TweenManager::TweenManager() = default;
TweenManager::~TweenManager() = default;

// Splits the id: 0x0000000200000003 means slot 3, generation 2. A slot's generation rises when it
// is freed, so an old handle fails the comparison instead of reaching the slot's next user. The
// pointer is good only until either array changes.
TweenManager::Tween* TweenManager::Find(std::uint64_t id) {
    const auto index = static_cast<std::uint32_t>(id);
    if (id == 0 || index >= m_slots.size() || m_slots[index].generation != std::uint32_t(id >> 32)) return nullptr;
    const std::size_t place = m_slots[index].place;
    // Places run on from m_tweens into m_incoming: with 10 tweens in the walk, place 12 is
    // m_incoming[2].
    Tween* t = place < m_tweens.size() ? &m_tweens[place] : &m_incoming[place - m_tweens.size()];
    return t->dead ? nullptr : t;
}

TweenHandle TweenManager::Add(Tween tween) {
    std::uint32_t index;
    if (!m_freeSlots.empty()) {
        index = m_freeSlots.back();
        m_freeSlots.pop_back();
    } else {
        index = static_cast<std::uint32_t>(m_slots.size());
        m_slots.emplace_back();
    }
    Slot& slot = m_slots[index];
    tween.slot = index;
    // Tweens made while the array is being walked wait beside it, so the
    // walk never sees the array move.
    slot.place = static_cast<std::uint32_t>(m_tweens.size() + m_incoming.size());
    (m_updating ? m_incoming : m_tweens).push_back(std::move(tween));
    // Generations start at 1 and skip 0, so a real id is never 0, the value an empty handle
    // carries.
    return {this, (std::uint64_t(slot.generation) << 32) | index};
}

// Both lists are searched because a setter or completion action may call this in the middle of
// Update.
void TweenManager::CancelAll(ObjectId target) {
    for (auto* list : {&m_tweens, &m_incoming})
        for (Tween& t : *list)
            if (t.target == target) t.dead = true;
}

bool TweenManager::IsTweening(ObjectId target) const {
    for (const auto* list : {&m_tweens, &m_incoming})
        for (const Tween& t : *list)
            if (!t.dead && t.target == target) return true;
    return false;
}

std::size_t TweenManager::Count() const {
    auto alive = [](const Tween& t) { return !t.dead; };
    return static_cast<std::size_t>(std::count_if(m_tweens.begin(), m_tweens.end(), alive) +
                                    std::count_if(m_incoming.begin(), m_incoming.end(), alive));
}

// Runs once per tween, on the first frame past its delay, so a tween queued behind another starts
// from where that one left the object.
void TweenManager::Begin(Tween& t, GameObject& g) {
    switch (t.kind) {
    case Kind::Position:
    case Kind::PositionTowards: t.from = glm::vec4(g.Position(), 0); break;
    case Kind::LocalPosition: t.from = glm::vec4(g.LocalPosition(), 0); break;
    case Kind::Height: t.from.x = g.Position().y; break;
    case Kind::LocalScale: t.from = glm::vec4(g.LocalScale(), 0); break;
    case Kind::LocalScaleY: t.from.x = g.LocalScale().y; break;
    case Kind::RotationAngles: t.from = glm::vec4(EulerAngles(g.Rotation()), 0); break;
    case Kind::Rotation: {
        const glm::quat q = g.Rotation();
        // Stored as x, y, z, w, while the glm::quat constructor takes w first; Apply reorders the
        // components when it rebuilds the quaternion.
        t.from = {q.x, q.y, q.z, q.w};
        break;
    }
    case Kind::LocalRotation: {
        const glm::quat q = g.LocalRotation();
        t.from = {q.x, q.y, q.z, q.w};
        break;
    }
    case Kind::Custom:
        if (t.custom->begin) t.custom->begin();
        break;
    }
}

// Here p is eased progress, and a value outside 0 to 1 extrapolates past the ends. The vector v
// means nothing for the quaternion and single-float kinds, which work out their own value.
void TweenManager::Apply(Tween& t, GameObject& g, float p) {
    const glm::vec3 v = glm::vec3(t.from) + (glm::vec3(t.to) - glm::vec3(t.from)) * p;
    auto slerp = [&] {
        return glm::slerp(glm::quat(t.from.w, t.from.x, t.from.y, t.from.z), glm::quat(t.to.w, t.to.x, t.to.y, t.to.z),
                          p);
    };
    switch (t.kind) {
    case Kind::Position: g.SetPosition(v); break;
    case Kind::PositionTowards: {
        // When the goal no longer resolves, t.to keeps the last position read.
        if (const auto* goal = static_cast<const GameObject*>(ObjectTable::Resolve(t.goal)))
            t.to = glm::vec4(goal->Position(), 0);
        const glm::vec3 from(t.from), to(t.to);
        // The end is set directly because the sum can round: from 100000000 to 1, the float
        // difference is -100000000 and the sum gives 0, not 1.
        g.SetPosition(p == 1.0f ? to : from + (to - from) * p);
        break;
    }
    case Kind::LocalPosition: g.SetLocalPosition(v); break;
    case Kind::Height: {
        // Position is read afresh so that x and z keep what other code wrote to them since the
        // last frame.
        glm::vec3 at = g.Position();
        at.y = t.from.x + (t.to.x - t.from.x) * p;
        g.SetPosition(at);
        break;
    }
    case Kind::LocalScale: g.SetLocalScale(v); break;
    case Kind::LocalScaleY: {
        glm::vec3 s = g.LocalScale();
        s.y = t.from.x + (t.to.x - t.from.x) * p;
        g.SetLocalScale(s);
        break;
    }
    case Kind::Rotation: g.SetRotation(slerp()); break;
    case Kind::RotationAngles: g.SetRotation(RotationFromEuler(p == 1.0f ? glm::vec3(t.to) : v)); break;
    case Kind::LocalRotation: g.SetLocalRotation(slerp()); break;
    case Kind::Custom: t.custom->apply(p); break;
    }
}

void TweenManager::Update(float deltaTime) {
    m_updating = true;
    // Targets lie all over memory: their table slots are fetched 16 tweens
    // ahead and the objects themselves 8 ahead, so the walk rarely waits.
    constexpr std::size_t kSlotsAhead = 16, kObjectsAhead = 8;
    // Nothing is appended to m_tweens while m_updating is set, so this count and the reference t
    // below hold through any callback.
    const std::size_t count = m_tweens.size();
    for (std::size_t i = 0; i < std::min(count, kSlotsAhead); ++i) ObjectTable::Prefetch(m_tweens[i].target);
    for (std::size_t i = 0; i < count; ++i) {
        if (i + kSlotsAhead < count) ObjectTable::Prefetch(m_tweens[i + kSlotsAhead].target);
        if (i + kObjectsAhead < count) ObjectTable::PrefetchObject(m_tweens[i + kObjectsAhead].target);
        Tween& t = m_tweens[i];
        if (t.dead) continue;
        // The cast relies on TweenAccess::Add, which takes the target id from a GameObject.
        auto* target = static_cast<GameObject*>(ObjectTable::Resolve(t.target));
        if (!target) {
            t.dead = true;
            continue;
        }
        t.elapsed += deltaTime;
        // Time past the delay counts towards the run: with a delay of 0.5 and 0.6 elapsed, the
        // first write is already 0.1 seconds in.
        if (t.elapsed < t.delay) continue;
        if (!t.begun) {
            t.begun = true;
            Begin(t, *target);
        }
        const float duration = std::max(t.duration, 0.0f);
        float local = t.elapsed - t.delay;
        bool finished = false;
        // Whole cycles that ended this frame.
        while (duration <= 0 || local >= duration) {
            // A long frame may end several cycles. With duration 1, 3 cycles and local at 2.5, two
            // passes leave cycle at 2 and local at 0.5, and the tween goes on.
            if (t.cycles > 0 && t.cycle + 1 >= t.cycles) {
                finished = true;
                break;
            }
            ++t.cycle;
            local = duration > 0 ? local - duration : 0;
            // Elapsed time is set back to the current cycle. Otherwise the next frame would count
            // the same cycles again.
            t.elapsed = t.delay + local;
            // A zero duration ends one cycle per frame; without this break an endless tween would
            // never leave the loop.
            if (duration <= 0) break;
        }
        // Odd cycles run back, so a ping-pong tween of two cycles finishes at its start value.
        const bool backwards = t.loop == LoopType::PingPong && (t.cycle % 2 == 1);
        if (finished) {
            Apply(t, *target, backwards ? 0.0f : 1.0f);
            // Marked dead before the action runs, so inside it the handle already tests inactive
            // and IsTweening no longer counts this tween.
            t.dead = true;
            if (t.onComplete) {
                auto action = std::move(t.onComplete);
                action();
            }
            continue;
        }
        const float p = duration > 0 ? local / duration : 1.0f;
        const float eased = Evaluate(t.ease, p);
        // The way back mirrors the eased value, not the time: where the curve gives 0.1, a
        // backward cycle applies 0.9.
        Apply(t, *target, backwards ? 1.0f - eased : eased);
    }
    m_updating = false;

    // One sweep: the living close up in order, the dead give their slots
    // back (raising the generation, so their handles test inactive), and the
    // tweens made during the walk join at the end.
    std::size_t kept = 0;
    auto keep = [&](Tween& t) {
        if (t.dead) {
            Slot& slot = m_slots[t.slot];
            // The generation skips 0 when it wraps, which keeps ids nonzero.
            if (++slot.generation == 0) slot.generation = 1;
            m_freeSlots.push_back(t.slot);
            return;
        }
        m_slots[t.slot].place = static_cast<std::uint32_t>(kept);
        // The check avoids moving a tween onto itself while nothing before it has been dropped.
        if (&m_tweens[kept] != &t) m_tweens[kept] = std::move(t);
        ++kept;
    };
    for (std::size_t i = 0; i < m_tweens.size(); ++i) keep(m_tweens[i]);
    m_tweens.resize(kept);
    for (Tween& t : m_incoming) {
        // Places are given again because the array has shrunk: if 3 of 10 tweens died, the first
        // newcomer moves from place 10 to 7. One already killed joins too and goes in the next
        // sweep.
        m_slots[t.slot].place = static_cast<std::uint32_t>(m_tweens.size());
        m_tweens.push_back(std::move(t));
    }
    m_incoming.clear();
}

struct detail::TweenAccess {

    static TweenHandle Add(GameObject& owner, TweenManager::Tween tween) {
        // The owner is the target, so a custom tween also ends when its owner is destroyed.
        tween.target = owner.Id();
        return owner.GetWorld().Tweens().Add(std::move(tween));
    }
    static TweenHandle Transform(GameObject& o, detail::TweenKind kind, glm::vec4 to, float duration,
                                 ObjectId goal = {}) {
        TweenManager::Tween t;
        t.kind = kind;
        t.to = to;
        t.duration = duration;
        t.goal = goal;
        return Add(o, std::move(t));
    }
    static TweenHandle Custom(GameObject& owner, float duration, std::function<void()> begin,
                              std::function<void(float)> apply) {
        TweenManager::Tween t;
        t.duration = duration;
        t.custom = std::make_unique<TweenManager::Custom>(TweenManager::Custom{std::move(begin), std::move(apply)});
        return Add(owner, std::move(t));
    }
};

namespace {
using Access = detail::TweenAccess;
glm::vec4 AsVec4(glm::quat q) { return {q.x, q.y, q.z, q.w}; }
} // namespace

TweenHandle TweenPosition(GameObject& o, glm::vec3 to, float duration) {
    return Access::Transform(o, detail::TweenKind::Position, glm::vec4(to, 0), duration);
}

TweenHandle TweenPositionTo(GameObject& o, const GameObject& goal, float duration) {
    // The goal's present position is stored as well, so there is an end point even if the goal is
    // gone before the first write.
    return Access::Transform(o, detail::TweenKind::PositionTowards, glm::vec4(goal.Position(), 0), duration, goal.Id());
}

TweenHandle TweenLocalPosition(GameObject& o, glm::vec3 to, float duration) {
    return Access::Transform(o, detail::TweenKind::LocalPosition, glm::vec4(to, 0), duration);
}

TweenHandle TweenHeight(GameObject& o, float y, float duration) {
    return Access::Transform(o, detail::TweenKind::Height, glm::vec4(y, 0, 0, 0), duration);
}

TweenHandle TweenLocalScale(GameObject& o, glm::vec3 to, float duration) {
    return Access::Transform(o, detail::TweenKind::LocalScale, glm::vec4(to, 0), duration);
}

TweenHandle TweenLocalScaleY(GameObject& o, float y, float duration) {
    return Access::Transform(o, detail::TweenKind::LocalScaleY, glm::vec4(y, 0, 0, 0), duration);
}

TweenHandle TweenRotationAngles(GameObject& o, glm::vec3 eulerDegrees, float duration) {
    return Access::Transform(o, detail::TweenKind::RotationAngles, glm::vec4(eulerDegrees, 0), duration);
}

TweenHandle TweenRotation(GameObject& o, glm::quat to, float duration) {
    return Access::Transform(o, detail::TweenKind::Rotation, AsVec4(to), duration);
}

TweenHandle TweenLocalRotation(GameObject& o, glm::quat to, float duration) {
    return Access::Transform(o, detail::TweenKind::LocalRotation, AsVec4(to), duration);
}

TweenHandle TweenColor(GameObject& owner, MaterialPtr material, std::string property, glm::vec4 to, float duration) {
    if (!material) return {};
    // Begin and apply are separate closures, so the start colour is shared between them; begin
    // reads it again once the delay is over.
    auto from = std::make_shared<glm::vec4>(material->GetColor(property));
    auto begin = [material, property, from] { *from = material->GetColor(property); };
    auto apply = [material, property, from, to](float p) { material->SetColor(property, *from + (to - *from) * p); };
    return Access::Custom(owner, duration, std::move(begin), std::move(apply));
}

TweenHandle TweenFloat(GameObject& owner, float from, float to, float duration, std::function<void(float)> setter) {
    auto apply = [from, to, setter = std::move(setter)](float p) { setter(from + (to - from) * p); };
    // No begin function is needed, as the start value is fixed by the caller.
    return Access::Custom(owner, duration, nullptr, std::move(apply));
}

void CancelTweens(GameObject& o) { o.GetWorld().Tweens().CancelAll(o.Id()); }

bool IsTweening(const GameObject& o) { return o.GetWorld().Tweens().IsTweening(o.Id()); }

glm::vec3 EulerAngles(glm::quat q) {
    // M = Ry * Rx * Rz; glm's m[column][row].
    const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    // Rounding can push the sine slightly past 1, where asin would return NaN.
    const float sinX = std::clamp(-m[2][1], -1.0f, 1.0f);
    float x = std::asin(sinX), y, z;
    // The limit is reached at about 89.74 degrees. Beyond it both arguments of each atan2 below
    // shrink towards 0 and the angles become unreliable.
    if (std::abs(sinX) < 0.99999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else { // straight up or down: yaw and roll turn about the same axis
        // Only the combined turn can be recovered: at x = 90, a yaw of 50 with a roll of 20 comes
        // back as y = 30, z = 0.
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0;
    }
    auto wrap = [](float radians) {
        const float d = std::fmod(glm::degrees(radians), 360.0f);
        // Negative angles move up a turn, so -10 reads as 350. TweenRotationAngles starts from
        // that value: going to 360 turns 10 degrees, going to 0 turns 350.
        return d < 0 ? d + 360.0f : d;
    };
    return {wrap(x), wrap(y), wrap(z)};
}

glm::quat RotationFromEuler(glm::vec3 degrees) {
    const glm::vec3 r = glm::radians(degrees);
    // The rightmost factor acts first, which gives the z, x, y order that EulerAngles takes apart.
    return glm::normalize(glm::angleAxis(r.y, glm::vec3(0, 1, 0)) * glm::angleAxis(r.x, glm::vec3(1, 0, 0)) *
                          glm::angleAxis(r.z, glm::vec3(0, 0, 1)));
}

} // namespace eng
