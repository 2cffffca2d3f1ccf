/*
 * Passes each line to the sinks, then stores it, and resolves the free log() to the current
 * engine's log or to one static fallback when no engine exists.
 */
#include "platform/engine/log.h"

#include "platform/engine/engine.h"

namespace engine {

void Log::write(LogLevel level, std::string text) {
    LogLine line{level, std::move(text)};
    for (auto& [id, sink] : sinks_) sink(line);
    ++totalWritten_;
    lines_.push_back(std::move(line));
    // Trimming waits for twice the capacity so that erasing from the front stays rare: with 100,
    // the 201st line cuts the list back to the newest 100.
    if (capacity_ != 0 && lines_.size() > capacity_ * 2) {
        lines_.erase(lines_.begin(), lines_.begin() + static_cast<std::ptrdiff_t>(lines_.size() - capacity_));
    }
}

int Log::addSink(Sink sink) {
    sinks_.emplace_back(nextSink_, std::move(sink));
    return nextSink_++;
}

void Log::removeSink(int id) {
    std::erase_if(sinks_, [id](const auto& s) { return s.first == id; });
}

const char* levelName(LogLevel level) {
    switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
    }
    return "info";
}

Log& log() {
    if (Engine* e = Engine::current()) return e->log();
    static Log fallback;
    return fallback;
}

} // namespace engine
