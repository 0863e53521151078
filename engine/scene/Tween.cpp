#include "engine/scene/Tween.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

#include <algorithm>

namespace eng {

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

void TweenHandle::Kill() {
    if (m_manager)
        if (auto* t = m_manager->Find(m_id)) t->dead = true;
}

bool TweenHandle::IsActive() const { return m_manager && m_manager->Find(m_id) != nullptr; }

TweenManager::Tween* TweenManager::Find(std::uint64_t id) {
    auto it = m_byId.find(id);
    return it == m_byId.end() || it->second->dead ? nullptr : it->second;
}

TweenHandle TweenManager::Add(Spec spec) {
    auto t = std::make_unique<Tween>();
    t->id = m_nextId++;
    t->spec = std::move(spec);
    m_byId[t->id] = t.get();
    m_tweens.push_back(std::move(t));
    return {this, m_tweens.back()->id};
}

void TweenManager::CancelAll(ObjectId target) {
    for (auto& t : m_tweens)
        if (t->spec.target == target) t->dead = true;
}

std::size_t TweenManager::Count() const {
    return static_cast<std::size_t>(
        std::count_if(m_tweens.begin(), m_tweens.end(), [](const auto& t) { return !t->dead; }));
}

void TweenManager::Update(float deltaTime) {
    // Tweens added by completion actions start next frame.
    const std::size_t count = m_tweens.size();
    for (std::size_t i = 0; i < count; ++i) {
        Tween& t = *m_tweens[i];
        if (t.dead) continue;
        if (!ObjectTable::Resolve(t.spec.target)) {
            t.dead = true;
            continue;
        }
        t.elapsed += deltaTime;
        if (t.elapsed < t.delay) continue;
        if (!t.begun) {
            t.begun = true;
            if (t.spec.begin) t.spec.begin();
        }
        const float duration = std::max(t.spec.duration, 0.0f);
        float local = t.elapsed - t.delay;
        bool finished = false;
        // Whole cycles that ended this frame.
        while (true) {
            if (duration <= 0 || local >= duration) {
                const bool last = t.cycles > 0 && t.cycle + 1 >= t.cycles;
                if (last) {
                    finished = true;
                    break;
                }
                ++t.cycle;
                local = duration > 0 ? local - duration : 0;
                t.elapsed = t.delay + local;
                if (duration <= 0) break;
                continue;
            }
            break;
        }
        const bool backwards = t.loop == LoopType::PingPong && (t.cycle % 2 == 1);
        if (finished) {
            t.spec.apply(backwards ? 0.0f : 1.0f);
            t.dead = true;
            if (t.onComplete) {
                auto action = std::move(t.onComplete);
                action();
            }
            continue;
        }
        const float p = duration > 0 ? local / duration : 1.0f;
        const float eased = Evaluate(t.ease, p);
        t.spec.apply(backwards ? 1.0f - eased : eased);
    }
    if (std::any_of(m_tweens.begin(), m_tweens.end(), [](const auto& t) { return t->dead; })) {
        for (const auto& t : m_tweens)
            if (t->dead) m_byId.erase(t->id);
        std::erase_if(m_tweens, [](const auto& t) { return t->dead; });
    }
}

struct detail::TweenAccess {
    static TweenHandle Add(GameObject& owner, TweenSpec spec) { return owner.GetWorld().Tweens().Add(std::move(spec)); }
};

namespace {

template <class Get, class Set, class Value, class Lerp>
TweenHandle Make(GameObject& o, Value to, float duration, Get get, Set set, Lerp lerp) {
    Ref<GameObject> ref(o);
    auto from = std::make_shared<Value>(get(o));
    detail::TweenSpec spec;
    spec.target = o.Id();
    spec.duration = duration;
    spec.begin = [ref, from, get] {
        if (GameObject* g = ref.get()) *from = get(*g);
    };
    spec.apply = [ref, from, to, set, lerp](float p) {
        if (GameObject* g = ref.get()) set(*g, lerp(*from, to, p));
    };
    return detail::TweenAccess::Add(o, std::move(spec));
}

auto LerpVec = [](glm::vec3 a, glm::vec3 b, float p) { return a + (b - a) * p; };

} // namespace

TweenHandle TweenPosition(GameObject& o, glm::vec3 to, float duration) {
    return Make(
        o, to, duration, [](GameObject& g) { return g.Position(); },
        [](GameObject& g, glm::vec3 v) { g.SetPosition(v); }, LerpVec);
}

TweenHandle TweenLocalPosition(GameObject& o, glm::vec3 to, float duration) {
    return Make(
        o, to, duration, [](GameObject& g) { return g.LocalPosition(); },
        [](GameObject& g, glm::vec3 v) { g.SetLocalPosition(v); }, LerpVec);
}

TweenHandle TweenHeight(GameObject& o, float y, float duration) {
    return Make(
        o, y, duration, [](GameObject& g) { return g.Position().y; },
        [](GameObject& g, float v) {
            glm::vec3 p = g.Position();
            p.y = v;
            g.SetPosition(p);
        },
        [](float a, float b, float p) { return a + (b - a) * p; });
}

TweenHandle TweenLocalScale(GameObject& o, glm::vec3 to, float duration) {
    return Make(
        o, to, duration, [](GameObject& g) { return g.LocalScale(); },
        [](GameObject& g, glm::vec3 v) { g.SetLocalScale(v); }, LerpVec);
}

TweenHandle TweenRotation(GameObject& o, glm::quat to, float duration) {
    return Make(
        o, to, duration, [](GameObject& g) { return g.Rotation(); },
        [](GameObject& g, glm::quat v) { g.SetRotation(v); },
        [](glm::quat a, glm::quat b, float p) { return glm::slerp(a, b, p); });
}

TweenHandle TweenLocalRotation(GameObject& o, glm::quat to, float duration) {
    return Make(
        o, to, duration, [](GameObject& g) { return g.LocalRotation(); },
        [](GameObject& g, glm::quat v) { g.SetLocalRotation(v); },
        [](glm::quat a, glm::quat b, float p) { return glm::slerp(a, b, p); });
}

TweenHandle TweenColor(GameObject& owner, MaterialPtr material, std::string property, glm::vec4 to, float duration) {
    if (!material) return {};
    auto from = std::make_shared<glm::vec4>(material->GetColor(property));
    detail::TweenSpec spec;
    spec.target = owner.Id();
    spec.duration = duration;
    spec.begin = [material, property, from] { *from = material->GetColor(property); };
    spec.apply = [material, property, from, to](float p) { material->SetColor(property, *from + (to - *from) * p); };
    return detail::TweenAccess::Add(owner, std::move(spec));
}

TweenHandle TweenFloat(GameObject& owner, float from, float to, float duration, std::function<void(float)> setter) {
    detail::TweenSpec spec;
    spec.target = owner.Id();
    spec.duration = duration;
    spec.apply = [from, to, setter = std::move(setter)](float p) { setter(from + (to - from) * p); };
    return detail::TweenAccess::Add(owner, std::move(spec));
}

void CancelTweens(GameObject& o) { o.GetWorld().Tweens().CancelAll(o.Id()); }

} // namespace eng
