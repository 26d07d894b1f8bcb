// The run trace: JSON lines, each with "t" (virtual seconds, 3 decimals), "frame" and "ev", then the
// event's own fields in the order they were added. Written in order and flushed at exit; nothing is
// written when no trace file is open and the lines are not kept in memory.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace eng {

class TraceEvent {
public:
    explicit TraceEvent(std::string ev);
    TraceEvent& str(const std::string& key, const std::string& value);
    TraceEvent& num(const std::string& key, double value);  // printed with up to 3 decimals
    TraceEvent& integer(const std::string& key, int64_t value);
    TraceEvent& boolean(const std::string& key, bool value);
    TraceEvent& null(const std::string& key);
    const std::string& name() const { return ev_; }
    // The fields after "ev", already JSON-encoded.
    const std::vector<std::pair<std::string, std::string>>& fields() const { return fields_; }

private:
    std::string ev_;
    std::vector<std::pair<std::string, std::string>> fields_;
};

class Trace {
public:
    static Trace& instance();
    // Opens (truncates) the trace file; false when it cannot be written.
    bool open(const std::string& path);
    // Flushes and closes the file (the lines kept in memory stay).
    void close();
    bool isOpen() const;
    // Whether a write would go anywhere (callers may skip building costly events).
    bool isActive() const { return file_ != nullptr || keep_; }
    // Stamps the event with the scene manager's frame and time and writes one line.
    void write(const TraceEvent& e);
    void flush();
    // Lines written so far (tests read the trace in memory too).
    const std::vector<std::string>& lines() const { return lines_; }
    void keepInMemory(bool keep) { keep_ = keep; }
    void clear() { lines_.clear(); }

private:
    void* file_ = nullptr;
    bool keep_ = false;
    std::vector<std::string> lines_;
};

inline void trace(const TraceEvent& e) { Trace::instance().write(e); }
// JSON string escaping, quotes included.
std::string jsonQuote(const std::string& s);
// A JSON number with up to 3 decimals and no trailing zeros ("0.5", "12", "-0.017"); null when not
// finite.
std::string jsonNumber(double v);

}  // namespace eng
