#pragma once
// Timed routines: C++20 coroutines that wait between frames and resume on the
// main thread.
//
//   eng::Routine Mesh_VertexData::PopIn(float delay) {
//       co_await eng::Seconds(delay);
//       ...
//       co_await eng::NextFrame();
//   }
//   StartRoutine(PopIn(0.5f));
//
// A routine runs synchronously from StartRoutine up to its first wait. It then
// resumes once per frame at most, after the frame's updates and tweens and
// before the late updates (NextPhysicsStep resumes after the next physics step
// instead). Every wait lasts at least one frame, including Seconds(0) and
// Seconds of a negative time. A routine belongs to the component that started
// it and is ended (its frame destroyed, locals destructed, never resumed again)
// when it is stopped, when the component is destroyed, or when the
// component's object is deactivated. Disabling the component alone does not
// end it.
#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/scene/Object.h"

namespace eng {

class RoutineScheduler;

struct RoutineHandle {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    friend bool operator==(RoutineHandle, RoutineHandle) = default;
};

namespace detail {
// What a suspended routine waits for; filled in by the awaitables below.
struct RoutineWait {
    enum class Kind { Frame, PhysicsStep, Seconds, Until } kind = Kind::Frame;
    double until = 0;           // Seconds: clock time to reach
    std::uint64_t minFrame = 0; // never resume before this frame
    std::uint64_t minPhysicsStep = 0;
    std::function<bool()> predicate; // Until
};
} // namespace detail

class Routine {
public:
    struct promise_type {
        RoutineScheduler* scheduler = nullptr;
        detail::RoutineWait wait;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine(Routine&& other) noexcept : m_handle(other.m_handle) { other.m_handle = {}; }
    Routine& operator=(Routine&&) = delete;
    ~Routine() {
        if (m_handle) m_handle.destroy();
    }

private:
    friend class RoutineScheduler;
    explicit Routine(Handle h) : m_handle(h) {}
    // Hands the coroutine over to the scheduler that will own it.
    Handle Release() {
        Handle h = m_handle;
        m_handle = {};
        return h;
    }
    Handle m_handle;
};

namespace detail {
// Shared by every awaitable: each fills in the promise's wait description.
struct WaitBase {
    bool await_ready() const noexcept { return false; }
    void await_resume() const noexcept {}
};
} // namespace detail

struct Seconds : detail::WaitBase {
    explicit Seconds(double s) : seconds(s) {}
    void await_suspend(Routine::Handle h) const;
    double seconds;
};

struct NextFrame : detail::WaitBase {
    void await_suspend(Routine::Handle h) const;
};

struct NextPhysicsStep : detail::WaitBase {
    void await_suspend(Routine::Handle h) const;
};

// Resumes on the first frame (after at least one) on which `predicate` is true.
struct WaitUntil : detail::WaitBase {
    explicit WaitUntil(std::function<bool()> p) : predicate(std::move(p)) {}
    void await_suspend(Routine::Handle h) const;
    std::function<bool()> predicate;
};

// Owns every running routine of a World.
class RoutineScheduler {
public:
    RoutineScheduler() = default;
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    // Runs the routine up to its first wait. Returns an empty handle when the
    // routine finished (or was stopped) before waiting.
    RoutineHandle Start(Routine routine, ObjectId owner);
    void Stop(RoutineHandle handle);
    bool IsRunning(RoutineHandle handle) const;
    std::size_t Count() const { return m_byId.size(); }

private:
    // The World drives the scheduler; the awaitables read its clock.
    friend class World;
    friend struct Seconds;
    friend struct NextFrame;
    friend struct NextPhysicsStep;
    friend struct WaitUntil;

    // Clock state, set by the World before each resume pass.
    void SetClock(double time, std::uint64_t frame) {
        m_time = time;
        m_frame = frame;
    }
    double Time() const { return m_time; }
    std::uint64_t Frame() const { return m_frame; }
    std::uint64_t PhysicsStep() const { return m_physicsStep; }

    void ResumeFrame();       // frame, seconds and until waits
    void ResumePhysicsStep(); // physics-step waits; counts the step

    struct Entry {
        std::uint64_t id;
        ObjectId owner;
        Routine::Handle handle;
        bool running = false;
        bool cancelled = false;
    };
    void Resume(Entry& entry);
    void Finish(Entry& entry);
    void Compact();

    std::vector<std::unique_ptr<Entry>> m_entries;
    std::unordered_map<std::uint64_t, Entry*> m_byId;
    std::uint64_t m_nextId = 1;
    double m_time = 0;
    std::uint64_t m_frame = 0;
    std::uint64_t m_physicsStep = 0;
    bool m_needsCompact = false;
};

} // namespace eng
