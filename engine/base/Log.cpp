/*
 * Prints each log entry to stderr when its level and the mute settings allow it, then hands it to
 * the registered sinks in the order they were added. The Log functions share one LogState and
 * touch it only under its mutex. A RecordingLogSink joins the sink list in its constructor and
 * leaves it in its destructor, and one without echo also mutes stderr in between. The list holds
 * plain pointers, so any other sink must be removed before it is destroyed.
 */
#include "engine/base/Log.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

namespace eng {
namespace {

// Any thread may log (the save writer's thread among them): one lock keeps the
// sink list whole and each entry on a line of its own. It is recursive because
// a sink may log, or unregister itself, while it writes.
struct LogState {
    std::recursive_mutex mutex;
    std::vector<LogSink*> sinks;
    bool stderrEnabled = true;
    LogLevel stderrLevel = LogLevel::Warning;
    // A count, not a flag, so recorders may overlap: when one of two ends, 1 is left and stderr
    // stays muted.
    int quietingRecorders = 0;
};

LogState& State() {
    // Built on first use, so code that logs while other statics are being initialised finds it
    // ready.
    static LogState state;
    return state;
}

const char* Prefix(LogLevel level) {
    switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
    }
    return "?";
}

} // namespace

void Log::Write(LogLevel level, std::string_view text) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    // The level test relies on the enum's order, Info < Warning < Error.
    if (s.stderrEnabled && s.quietingRecorders == 0 && level >= s.stderrLevel)
        std::fprintf(stderr, "[%s] %.*s\n", Prefix(level), static_cast<int>(text.size()), text.data());
    // A sink may unregister itself while writing; walk a copy.
    const std::vector<LogSink*> sinks = s.sinks;
    for (LogSink* sink : sinks) sink->Write(level, text);
}

void Log::Info(std::string_view text) { Write(LogLevel::Info, text); }
void Log::Warning(std::string_view text) { Write(LogLevel::Warning, text); }
void Log::Error(std::string_view text) { Write(LogLevel::Error, text); }

void Log::AddSink(LogSink* sink) {
    std::lock_guard lock(State().mutex);
    State().sinks.push_back(sink);
}

void Log::RemoveSink(LogSink* sink) {
    std::lock_guard lock(State().mutex);
    auto& sinks = State().sinks;
    // Removes every entry for the sink, even if it was added twice; an unknown pointer changes
    // nothing.
    sinks.erase(std::remove(sinks.begin(), sinks.end(), sink), sinks.end());
}

void Log::SetStderrEnabled(bool enabled) {
    std::lock_guard lock(State().mutex);
    State().stderrEnabled = enabled;
}
void Log::SetStderrLevel(LogLevel level) {
    std::lock_guard lock(State().mutex);
    State().stderrLevel = level;
}

RecordingLogSink::RecordingLogSink(bool echo) : m_echo(echo) {
    // AddSink locks the same mutex again, which works only because it is recursive. Holding it
    // here makes the mute and the registration one step for other threads.
    std::lock_guard lock(State().mutex);
    if (!m_echo) ++State().quietingRecorders;
    Log::AddSink(this);
}

RecordingLogSink::~RecordingLogSink() {
    std::lock_guard lock(State().mutex);
    Log::RemoveSink(this);
    if (!m_echo) --State().quietingRecorders;
}

void RecordingLogSink::Write(LogLevel level, std::string_view text) { m_entries.push_back({level, std::string(text)}); }

int RecordingLogSink::Count(LogLevel level, std::string_view text) const {
    return static_cast<int>(std::count_if(m_entries.begin(), m_entries.end(),
                                          [&](const LogEntry& e) { return e.level == level && e.text == text; }));
}

int RecordingLogSink::CountContaining(LogLevel level, std::string_view part) const {
    return static_cast<int>(std::count_if(m_entries.begin(), m_entries.end(), [&](const LogEntry& e) {
        return e.level == level && e.text.find(part) != std::string::npos;
    }));
}

int RecordingLogSink::ErrorCount() const {
    return static_cast<int>(std::count_if(m_entries.begin(), m_entries.end(),
                                          [](const LogEntry& e) { return e.level == LogLevel::Error; }));
}

} // namespace eng
