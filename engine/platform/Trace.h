// The run trace: JSON lines, each with "t" (virtual seconds, 3 decimals), "frame" and "ev". Written
// in order and flushed at exit; nothing is written when no trace file is open.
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
    bool open(const std::string& path);
    void close();
    bool isOpen() const;
    void write(const TraceEvent& e);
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
// JSON string escaping.
std::string jsonQuote(const std::string& s);

}  // namespace eng
