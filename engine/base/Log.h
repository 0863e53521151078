#pragma once
// The engine's log. Errors and warnings go to every registered sink; the
// default sink writes them to stderr. Game code logs fixed texts ("Incorrect
// Node on GetTrigger"), and tests register a RecordingLogSink to read them back.
#include <string>
#include <string_view>
#include <vector>

namespace eng {

enum class LogLevel { Info, Warning, Error };

class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void Write(LogLevel level, std::string_view text) = 0;
};

namespace Log {
void Info(std::string_view text);
void Warning(std::string_view text);
void Error(std::string_view text);
void Write(LogLevel level, std::string_view text);

void AddSink(LogSink* sink);
void RemoveSink(LogSink* sink);
// The stderr sink. Tests mute it while a recording sink is registered.
void SetStderrEnabled(bool enabled);
// Lowest level the stderr sink prints (default Warning).
void SetStderrLevel(LogLevel level);
} // namespace Log

struct LogEntry {
    LogLevel level;
    std::string text;
};

// Records every entry while it lives; registers itself on construction.
// While at least one recorder lives, the stderr sink stays quiet unless
// `echo` is set.
class RecordingLogSink final : public LogSink {
public:
    explicit RecordingLogSink(bool echo = false);
    ~RecordingLogSink() override;
    RecordingLogSink(const RecordingLogSink&) = delete;
    RecordingLogSink& operator=(const RecordingLogSink&) = delete;

    void Write(LogLevel level, std::string_view text) override;

    const std::vector<LogEntry>& Entries() const { return m_entries; }
    // Number of entries of that level whose text equals `text` exactly.
    int Count(LogLevel level, std::string_view text) const;
    // Number of entries of that level whose text contains `part`.
    int CountContaining(LogLevel level, std::string_view part) const;
    int ErrorCount() const;
    void Clear() { m_entries.clear(); }

private:
    std::vector<LogEntry> m_entries;
    bool m_echo;
};

} // namespace eng
