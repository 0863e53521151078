/*
 * Drives coroutines by storing in each promise what it waits for and resuming it in a later pass
 * once that holds. Start takes over the coroutine frame and runs it at once; each co_await then
 * overwrites the wait description, which ResumeFrame or ResumePhysicsStep tests against the
 * scheduler's clock. Finished entries lose their handle immediately but stay in the list until
 * Compact, so a pass can keep indexing while routines start and stop others.
 */
#include "engine/scene/Routine.h"

#include "engine/base/Log.h"

#include <algorithm>
#include <exception>

namespace eng {
namespace {
// Allows for float rounding in accumulated frame times: a 1 s wait at 0.1 s
// frames ends on the tenth frame, not the eleventh.
constexpr double kTimeEpsilon = 1e-5;
} // namespace

void Routine::promise_type::unhandled_exception() {
    Log::Error("A routine ended with an exception");
    std::terminate();
}

void Seconds::await_suspend(Routine::Handle h) const {
    detail::RoutineWait& w = h.promise().wait;
    RoutineScheduler& s = *h.promise().scheduler;
    // Resetting the whole description also drops a predicate, with its captures, left by an
    // earlier WaitUntil.
    w = {};
    w.kind = detail::RoutineWait::Kind::Seconds;
    w.until = s.Time() + seconds;
    // At time 2.0 in frame 10, Seconds(0.5) waits for time 2.5 and frame 11 at the earliest; the
    // frame bound is what holds back zero and negative waits.
    w.minFrame = s.Frame() + 1;
}

void NextFrame::await_suspend(Routine::Handle h) const {
    detail::RoutineWait& w = h.promise().wait;
    w = {};
    w.kind = detail::RoutineWait::Kind::Frame;
    w.minFrame = h.promise().scheduler->Frame() + 1;
}

void NextPhysicsStep::await_suspend(Routine::Handle h) const {
    detail::RoutineWait& w = h.promise().wait;
    w = {};
    w.kind = detail::RoutineWait::Kind::PhysicsStep;
    w.minPhysicsStep = h.promise().scheduler->PhysicsStep() + 1;
}

void WaitUntil::await_suspend(Routine::Handle h) const {
    detail::RoutineWait& w = h.promise().wait;
    w = {};
    w.kind = detail::RoutineWait::Kind::Until;
    w.minFrame = h.promise().scheduler->Frame() + 1;
    w.predicate = predicate;
}

RoutineScheduler::~RoutineScheduler() {
    for (auto& e : m_entries)
        if (e->handle) e->handle.destroy();
}

RoutineHandle RoutineScheduler::Start(Routine routine, ObjectId owner) {
    Routine::Handle h = routine.Release();
    if (!h) return {};
    h.promise().scheduler = this;
    auto entry = std::make_unique<Entry>(Entry{m_nextId++, owner, h});
    Entry& e = *entry;
    m_entries.push_back(std::move(entry));
    m_byId[e.id] = &e;
    Resume(e);
    // Finish clears the handle if the routine ended inside Resume. The entry itself is still in
    // the list, so reading it here is valid.
    return e.handle ? RoutineHandle{e.id} : RoutineHandle{};
}

void RoutineScheduler::Stop(RoutineHandle handle) {
    auto it = m_byId.find(handle.id);
    if (it == m_byId.end()) return;
    Entry& e = *it->second;
    if (e.running) {
        e.cancelled = true; // destroyed when it next suspends
        return;
    }
    Finish(e);
}

bool RoutineScheduler::IsRunning(RoutineHandle handle) const {
    auto it = m_byId.find(handle.id);
    // A routine that was stopped while executing counts as ended, although its frame still exists
    // until it suspends.
    return it != m_byId.end() && !it->second->cancelled;
}

void RoutineScheduler::Resume(Entry& e) {
    e.running = true;
    e.handle.resume();
    e.running = false;
    // The coroutine is suspended again here, at a wait or at its final suspend point, so its frame
    // may be destroyed. Destroying it while it was executing would be undefined behaviour, which
    // is why Stop only marks it then.
    if (e.cancelled || e.handle.done()) Finish(e);
}

void RoutineScheduler::Finish(Entry& e) {
    if (e.handle) {
        e.handle.destroy();
        e.handle = {};
    }
    m_byId.erase(e.id);
    m_needsCompact = true;
}

void RoutineScheduler::ResumeFrame() {
    // Routines started during this pass wait for the next frame anyway; index
    // iteration over the count at the start keeps appended entries out.
    const std::size_t count = m_entries.size();
    for (std::size_t i = 0; i < count; ++i) {
        // Entries are allocated singly, so this reference survives the list growing when a resumed
        // routine starts another.
        Entry& e = *m_entries[i];
        if (!e.handle || e.cancelled) continue;
        const detail::RoutineWait& w = e.handle.promise().wait;
        if (w.kind == detail::RoutineWait::Kind::PhysicsStep || m_frame < w.minFrame) continue;
        if (w.kind == detail::RoutineWait::Kind::Seconds && m_time + kTimeEpsilon < w.until) continue;
        // The predicate runs only once the minimum frame is reached, and at most once per pass. An
        // empty predicate never passes, leaving the routine waiting until it is stopped.
        if (w.kind == detail::RoutineWait::Kind::Until && !(w.predicate && w.predicate())) continue;
        Resume(e);
    }
    Compact();
}

void RoutineScheduler::ResumePhysicsStep() {
    // Counting first makes this pass the next step: a wait begun at step 4 asks for step 5 and
    // resumes now, while one begun during the pass asks for 6.
    ++m_physicsStep;
    const std::size_t count = m_entries.size();
    for (std::size_t i = 0; i < count; ++i) {
        Entry& e = *m_entries[i];
        if (!e.handle || e.cancelled) continue;
        const detail::RoutineWait& w = e.handle.promise().wait;
        if (w.kind != detail::RoutineWait::Kind::PhysicsStep || m_physicsStep < w.minPhysicsStep) continue;
        Resume(e);
    }
    Compact();
}

void RoutineScheduler::Compact() {
    if (!m_needsCompact) return;
    m_needsCompact = false;
    // Erasing frees the entries and shifts the indices, so it is done after the loops and not in
    // Finish.
    std::erase_if(m_entries, [](const std::unique_ptr<Entry>& e) { return !e->handle; });
}

} // namespace eng
