/*
 * Encodes trace events as JSON and sends each finished line to a file, to memory or to both. The
 * adders of an event encode a value as soon as it is added and return the event, so calls can be
 * chained. Trace::write then puts the time and frame in front and joins the ready-made pieces
 * without encoding the values again.
 */
#include "engine/diagnostics/Trace.h"

#include <cmath>
#include <cstdio>

#include "engine/scene/SceneManager.h"

namespace eng {

std::string jsonQuote(const std::string& s) {
    std::string out;
    out.reserve(s.size() + 2);
    out += '"';
    // The bytes must be unsigned: as negative chars, those of UTF-8 text would pass the `< 0x20`
    // test. As it is, they are copied unchanged.
    for (unsigned char c : s) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    out += buf;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    out += '"';
    return out;
}

std::string jsonNumber(double v) {
    if (!std::isfinite(v)) return "null";
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.3f", v);
    // Zeros go first, then a bare point: "12.500" becomes "12.5", and "100.000" becomes "100." and
    // then "100". The point stops the loop before it reaches the zeros of the whole part.
    std::string s = buf;
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    // A tiny negative such as -0.0001 prints as "-0.000" and is trimmed to "-0".
    if (s == "-0") s = "0";
    return s;
}

TraceEvent::TraceEvent(std::string ev) : ev_(std::move(ev)) {}

TraceEvent& TraceEvent::str(const std::string& key, const std::string& value) {
    fields_.emplace_back(key, jsonQuote(value));
    return *this;
}

TraceEvent& TraceEvent::num(const std::string& key, double value) {
    fields_.emplace_back(key, jsonNumber(value));
    return *this;
}

TraceEvent& TraceEvent::integer(const std::string& key, int64_t value) {
    fields_.emplace_back(key, std::to_string(value));
    return *this;
}

TraceEvent& TraceEvent::boolean(const std::string& key, bool value) {
    fields_.emplace_back(key, value ? "true" : "false");
    return *this;
}

TraceEvent& TraceEvent::null(const std::string& key) {
    fields_.emplace_back(key, "null");
    return *this;
}

Trace& Trace::instance() {
    static Trace trace;
    return trace;
}

bool Trace::open(const std::string& path) {
    // The previous file is closed first, so after a failed open no file is open.
    close();
    FILE* f = std::fopen(path.c_str(), "w");
    if (!f) return false;
    file_ = f;
    return true;
}

void Trace::close() {
    if (!file_) return;
    std::fclose(static_cast<FILE*>(file_));
    file_ = nullptr;
}

bool Trace::isOpen() const { return file_ != nullptr; }

void Trace::flush() {
    if (file_) std::fflush(static_cast<FILE*>(file_));
}

void Trace::write(const TraceEvent& e) {
    if (!isActive()) return;
    uint64_t frame = SceneManager::instance().frame();
    char head[64];
    // Time is derived from the frame number at 60 frames a second: frame 90 gives "t":1.500.
    std::snprintf(head, sizeof head, "{\"t\":%.3f,\"frame\":%llu,\"ev\":", static_cast<double>(frame) / 60.0,
                  static_cast<unsigned long long>(frame));
    std::string line = head;
    line += jsonQuote(e.name());
    for (const auto& [key, value] : e.fields()) {
        line += ',';
        line += jsonQuote(key);
        line += ':';
        line += value;
    }
    line += '}';
    if (file_) {
        FILE* f = static_cast<FILE*>(file_);
        std::fwrite(line.data(), 1, line.size(), f);
        std::fputc('\n', f);
    }
    // Moving empties the line, so this comes after the file write. Lines kept in memory have no
    // newline.
    if (keep_) lines_.push_back(std::move(line));
}

}  // namespace eng
