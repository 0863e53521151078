#pragma once
// Frame time and the clock. In fixed mode (tests, headless runs) every frame
// lasts exactly the fixed frame time whatever the caller passes, so a run with
// the same seed repeats exactly.
#include <cstdint>

namespace eng {

class Clock {
public:
    float DeltaTime() const { return m_deltaTime; }      // seconds, this frame
    double Time() const { return m_time; }               // seconds since start, at this frame
    std::uint64_t FrameCount() const { return m_frame; } // frames begun so far
    float PhysicsStepTime() const { return m_physicsStep; }

    void SetFixedFrameTime(float seconds) { m_fixed = seconds; } // 0 turns fixed mode off
    bool IsFixed() const { return m_fixed > 0; }
    float FixedFrameTime() const { return m_fixed; }
    void SetPhysicsStepTime(float seconds) { m_physicsStep = seconds; }
    // Longest frame accepted in variable mode; longer ones (a debugger stop,
    // a slow load) are clamped so the simulation does not lurch.
    void SetMaxFrameTime(float seconds) { m_maxFrame = seconds; }

    void BeginFrame(float realDelta) {
        float dt = IsFixed() ? m_fixed : realDelta;
        if (!(dt >= 0)) dt = 0;
        if (!IsFixed() && dt > m_maxFrame) dt = m_maxFrame;
        m_deltaTime = dt;
        m_time += dt;
        ++m_frame;
    }

private:
    float m_deltaTime = 0;
    double m_time = 0;
    std::uint64_t m_frame = 0;
    float m_fixed = 0;
    float m_physicsStep = 1.0f / 90.0f;
    float m_maxFrame = 0.1f;
};

} // namespace eng
