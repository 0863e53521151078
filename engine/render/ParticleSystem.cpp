/*
 * Emits, ages and moves world-space particles. OnEnable only arms a pending start, which the next
 * OnUpdate turns into Play before it runs Simulate. Bursts and rate emission both go through Emit,
 * which drops requests while the component is not live and stops at maxParticles.
 */
#include "engine/render/ParticleSystem.h"

#include "engine/base/Random.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cmath>

namespace eng {

void ParticleSystem::Play() {
    m_playPending = false;
    m_playing = true;
    m_time = 0;
    m_emitDebt = 0;
    Emit(burstCount);
}

void ParticleSystem::Stop(bool clearParticles) {
    m_playPending = false;
    m_playing = false;
    if (clearParticles) m_particles.clear();
}

void ParticleSystem::Emit(int count) {
    if (count <= 0 || !IsActiveAndEnabled()) return;
    Random& random = GetWorld().GetRandom();
    for (int i = 0; i < count && int(m_particles.size()) < maxParticles; ++i) EmitOne(random);
}

void ParticleSystem::EmitOne(Random& random) {
    const GameObject& o = Owner();
    const glm::vec3 s = glm::abs(o.LossyScale());
    const float scale = (s.x + s.y + s.z) / 3.0f;
    // Uniform over the spherical cap of the cone.
    const float cosMax = std::cos(glm::radians(std::clamp(spread, 0.0f, 180.0f)));
    // Equal ranges of cosine cover equal areas of a sphere, so drawing the cosine rather than the
    // angle keeps directions from crowding around the axis.
    const float cosTheta = random.Range(cosMax, 1.0f);
    const float sinTheta = std::sqrt(std::max(0.0f, 1.0f - cosTheta * cosTheta));
    const float phi = random.Range(0.0f, glm::two_pi<float>());
    const glm::vec3 local(sinTheta * std::cos(phi), sinTheta * std::sin(phi), cosTheta);
    Particle p;
    p.position = o.Position();
    p.velocity = o.Rotation() * local * (startSpeed * scale * random.Range(0.6f, 1.0f));
    p.scale = scale;
    // The floor keeps the age / lifetime divisions in ColorOf and SizeOf away from zero.
    p.lifetime = std::max(startLifetime * random.Range(0.75f, 1.0f), 1e-3f);
    m_particles.push_back(p);
}

glm::vec4 ParticleSystem::ColorOf(const Particle& p) const {
    return glm::mix(startColor, endColor, std::clamp(p.age / p.lifetime, 0.0f, 1.0f));
}

float ParticleSystem::SizeOf(const Particle& p) const {
    return p.scale * glm::mix(startSize, endSize, std::clamp(p.age / p.lifetime, 0.0f, 1.0f));
}

void ParticleSystem::Simulate(float dt) {
    if (!(dt > 0)) return;
    // Clamped at zero because a long step would otherwise reverse the velocity: drag 0.8 with dt 2
    // gives -0.6.
    const float damping = std::max(0.0f, 1.0f - drag * dt);
    for (Particle& p : m_particles) {
        p.age += dt;
        p.velocity.y -= gravity * p.scale * dt;
        p.velocity *= damping;
        p.position += p.velocity * dt;
    }
    std::erase_if(m_particles, [](const Particle& p) { return p.age >= p.lifetime; });

    if (!m_playing) return;
    // Rate emission covers only what is left of the cycle: at m_time 0.95 of duration 1, a 0.1
    // step emits for 0.05 seconds.
    const float emitTime = std::min(dt, std::max(0.0f, duration - m_time));
    m_emitDebt += rateOverTime * emitTime;
    if (m_emitDebt >= 1.0f) {
        // The fraction carries over, so low rates still emit: a debt of 1.5 emits one particle and
        // keeps 0.5.
        const int n = int(m_emitDebt);
        m_emitDebt -= float(n);
        Emit(n);
    }
    m_time += dt;
    if (m_time >= duration) {
        // A zero duration must not reach fmod, so it ends after one burst even when looping.
        if (loop && duration > 0) {
            m_time = std::fmod(m_time, duration);
            Emit(burstCount);
        } else {
            m_playing = false;
        }
    }
}

void ParticleSystem::OnEnable() {
    if (!playOnAwake) return;
    m_particles.clear();
    m_playing = false;
    m_playPending = true;
}

void ParticleSystem::OnDisable() { Stop(true); }

void ParticleSystem::OnUpdate() {
    // A burst emitted here moves with this frame's step, as a rate emission does.
    if (m_playPending) Play();
    Simulate(GetWorld().GetClock().DeltaTime());
}

} // namespace eng
