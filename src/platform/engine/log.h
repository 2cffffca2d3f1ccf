#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
    LogLevel level;
    std::string text;
};

// The engine's log. Lines are kept in memory (tests and scenario scripts read
// them) and handed to every sink (the headless runner prints them).
class Log {
public:
    using Sink = std::function<void(const LogLine&)>;

    void write(LogLevel level, std::string text);
    void info(std::string text) { write(LogLevel::Info, std::move(text)); }
    void warning(std::string text) { write(LogLevel::Warning, std::move(text)); }
    void error(std::string text) { write(LogLevel::Error, std::move(text)); }

    int addSink(Sink sink);
    void removeSink(int id);

    const std::vector<LogLine>& lines() const { return lines_; }
    void clear() { lines_.clear(); }
    // Keep at most this many lines in memory (oldest dropped first); 0 = unlimited.
    void setCapacity(std::size_t n) { capacity_ = n; }
    std::size_t totalWritten() const { return totalWritten_; }

private:
    std::vector<LogLine> lines_;
    std::vector<std::pair<int, Sink>> sinks_;
    int nextSink_ = 1;
    std::size_t capacity_ = 0;
    std::size_t totalWritten_ = 0;
};

const char* levelName(LogLevel level);

// The current engine's log (a process-wide fallback when no engine exists).
Log& log();

} // namespace engine
