#pragma once
// A simple particle emitter (fireworks, sparks). Particles live in world
// space: they leave from the object's position, fly out in a cone around its
// forward axis, fall under gravity and fade from startColor to endColor over
// their lifetime. They are drawn as camera-facing round quads.
//
// Timeline: Play() emits `burstCount` particles at once, then
// `rateOverTime` particles a second for `duration` seconds (again and again
// when `loop`). Stop() ends emission; live particles finish their lives
// unless it is asked to clear them. The system simulates itself in OnUpdate
// with the frame's delta time, drawing directions from the World's random
// numbers, so a seeded run repeats exactly.
//
// Shown again, played again: with `playOnAwake` the system starts from the
// beginning each time it becomes live (first created on an active object,
// its object or a parent activated again, enabled again): its old particles
// are cleared at once and it plays at its next update, from where the object
// then stands, so fields set right after Add still count. Hiding it ends
// emission and clears its particles, so a firework hidden and shown bursts
// again instead of showing the tail of its last life.
//
// Sized in the player's frame: a particle takes the object's world scale
// when it is emitted (the mean of LossyScale's axes) and keeps it for its
// life. Its size, speed and gravity are multiplied by it, so an effect under
// an object scaled by s is the same effect s times as large (its spread,
// its fall and its quads all scaled) and seen from a player scaled by s it
// looks unchanged. startSize, startSpeed and gravity are the values at
// world scale 1.
#include "engine/scene/Component.h"

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <vector>

namespace eng {

class Random;

class ParticleSystem final : public Component {
public:
    struct Particle {
        glm::vec3 position{0};
        glm::vec3 velocity{0};
        float age = 0;
        float lifetime = 1;
        float scale = 1; // the object's world scale at emission
    };

    // Emission
    int burstCount = 50;
    float rateOverTime = 0; // particles a second while playing
    float duration = 1.0f;  // seconds of rate emission per cycle
    bool loop = false;
    bool playOnAwake = true; // play from the start each time it becomes live
    int maxParticles = 2000; // emission beyond this is dropped
    // Each particle
    float startLifetime = 1.2f; // seconds; each particle gets 75..100% of it
    float startSpeed = 2.0f;    // metres a second; each particle gets 60..100% of it
    float startSize = 0.04f;    // quad width in metres, shrinking to endSize
    float endSize = 0.01f;
    float spread = 180.0f;                  // cone half-angle about forward, degrees (180: every direction)
    glm::vec4 startColor{1, 0.9f, 0.4f, 1}; // sRGB, over each particle's life
    glm::vec4 endColor{1, 0.3f, 0.1f, 0};
    float gravity = 4.0f; // downward acceleration, metres a second squared
    float drag = 0.8f;    // fraction of speed lost a second
    bool additive = true; // glows (added to what is behind) rather than covers

    void Play();
    void Stop(bool clearParticles = false);
    // Emits `count` particles now, playing or not.
    void Emit(int count);
    // Playing, or about to start at its next update.
    bool IsPlaying() const { return m_playing || m_playPending; }
    // Playing, or with particles still alive.
    bool IsAlive() const { return IsPlaying() || !m_particles.empty(); }

    const std::vector<Particle>& Particles() const { return m_particles; }
    // sRGB colour and size (world metres) of a particle at its age.
    glm::vec4 ColorOf(const Particle& p) const;
    float SizeOf(const Particle& p) const;

    // Advances the system by `dt` seconds (OnUpdate calls it).
    void Simulate(float dt);

    void OnEnable() override;
    void OnDisable() override;
    void OnUpdate() override;

private:
    void EmitOne(Random& random);

    std::vector<Particle> m_particles;
    bool m_playing = false;
    bool m_playPending = false; // became live with playOnAwake; plays at its next update
    float m_time = 0;           // into the current emission cycle
    float m_emitDebt = 0;       // fractional particles owed by the rate
};

} // namespace eng
