#include "engine/storage/KeyValueStore.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "engine/base/Log.h"
#include "engine/diagnostics/Trace.h"
#include "engine/plist/PropertyList.h"

namespace eng {

namespace {

constexpr const char* kFileName = "settings.xml";
constexpr const char* kTempMark = ".tmp-";
constexpr const char* kCorruptMark = ".corrupt-";
constexpr const char* kTag = "store";

using Value = std::variant<bool, float>;

#ifndef __EMSCRIPTEN__
std::string formatFloat(float v) {
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    (void)ec;  // cannot fail: the buffer holds any float
    return std::string(buf, end);
}
#else
// The browser build's C++ library has no floating-point to_chars or from_chars: the shortest "%g"
// text that reads back as the same float, and strtof without the forms from_chars refuses.
std::string formatFloat(float v) {
    char buf[64];
    for (int digits = 1; digits <= 9; ++digits) {
        std::snprintf(buf, sizeof buf, "%.*g", digits, static_cast<double>(v));
        if (std::strtof(buf, nullptr) == v) break;
    }
    return buf;
}
#endif

bool parseFloat(std::string_view text, float& out) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    if (text.empty()) return false;
#ifndef __EMSCRIPTEN__
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
#else
    const std::string s(text);
    if (s[0] == '+' || s.find_first_of("xX") != std::string::npos) return false;
    errno = 0;
    char* end = nullptr;
    const float v = std::strtof(s.c_str(), &end);
    if (errno == ERANGE || end != s.c_str() + s.size()) return false;
    out = v;
    return true;
#endif
}

// XML text for a key: markup characters and control characters as references, so any key
// reads back exactly as it was written.
std::string escape(const std::string& s) {
    std::string out;
    for (char c : s) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else if (u < 0x20)
            out += "&#" + std::to_string(u) + ";";
        else
            out += c;
    }
    return out;
}

std::string serialise(const std::map<std::string, Value>& values) {
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<plist version=\"1.0\">\n"
        "<dict>\n";
    for (const auto& [key, value] : values) {
        out += "    <key>" + escape(key) + "</key>\n";
        if (const bool* b = std::get_if<bool>(&value)) {
            out += *b ? "    <true/>\n" : "    <false/>\n";
        } else {
            out += "    <real>" + formatFloat(std::get<float>(value)) + "</real>\n";
        }
    }
    out += "</dict>\n</plist>\n";
    return out;
}

bool isBlank(const char* text) {
    for (; *text; ++text) {
        if (!std::isspace(static_cast<unsigned char>(*text))) return false;
    }
    return true;
}

// The index of nodes[i] or of the first node after it that is not layout whitespace.
size_t skipBlank(const std::vector<XmlNode>& nodes, size_t i) {
    while (i < nodes.size() && nodes[i].kind == XmlNode::Kind::Text && isBlank(nodes[i].text.c_str())) ++i;
    return i;
}

// Reads the file's values; false (with the reason) when it is not a store file.
bool parse(const std::string& bytes, std::map<std::string, Value>& out, std::string& reason) {
    std::vector<XmlNode> doc;
    XmlError error;
    // Whitespace that is all of an element's text is kept, so a key of spaces reads back.
    if (!readXml(bytes, {.keepLoneSpaceText = true, .utf8 = true}, doc, error)) {
        reason = error.description + " at byte " + std::to_string(error.offset);
        return false;
    }
    const XmlNode* plist = nullptr;
    for (const XmlNode& n : doc) {
        if (n.kind != XmlNode::Kind::Element) continue;
        plist = &n;
        break;
    }
    if (!plist || plist->name != "plist") {
        reason = "no <plist> element";
        return false;
    }
    const std::vector<XmlNode>& top = plist->children;
    const size_t d = skipBlank(top, 0);
    if (d == top.size() || !top[d].isElement("dict") || skipBlank(top, d + 1) != top.size()) {
        reason = "<plist> does not hold exactly one <dict>";
        return false;
    }
    const std::vector<XmlNode>& entries = top[d].children;
    for (size_t k = skipBlank(entries, 0); k < entries.size(); k = skipBlank(entries, k + 1)) {
        const XmlNode& key = entries[k];
        if (!key.isElement("key")) {
            reason = "expected <key>, found <" + key.name + ">";
            return false;
        }
        const size_t v = skipBlank(entries, k + 1);
        const std::string& name = key.innerText();
        if (v == entries.size() || entries[v].kind != XmlNode::Kind::Element) {
            reason = "key \"" + name + "\" has no value";
            return false;
        }
        const XmlNode& value = entries[v];
        const std::string& type = value.name;
        float f = 0;
        if ((type == "true" || type == "false") && value.children.empty()) {
            out[name] = type == "true";
        } else if (type == "real" && parseFloat(value.innerText(), f)) {
            out[name] = f;
        } else {
            reason = "key \"" + name + "\" holds <" + type + "> \"" + value.innerText() +
                     "\" instead of <true/>, <false/> or a number in <real>";
            return false;
        }
        k = v;
    }
    return true;
}

bool writeAll(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// The whole file; false with errno set when it cannot be read.
bool readFile(const std::string& path, std::string& out) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char buf[8192];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int e = errno;
            ::close(fd);
            errno = e;
            return false;
        }
        if (n == 0) break;
        out.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return true;
}

bool pathExists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

}  // namespace

KeyValueStore::KeyValueStore(std::string folder)
    : folder_(folder.empty() ? std::string(".") : std::move(folder)), path_(folder_ + "/" + kFileName) {
    removeStaleTemporaries();
    load();
}

void KeyValueStore::load() {
    std::string bytes;
    if (!readFile(path_, bytes)) {
        if (errno != ENOENT && errno != ENOTDIR) {
            platformLog(LogPriority::Error, kTag, "cannot read %s (%s); starting empty", path_.c_str(),
                        std::strerror(errno));
        }
        return;
    }
    std::string reason;
    std::map<std::string, Value> values;
    if (bytes.empty()) reason = "the file is empty";
    if (reason.empty() && parse(bytes, values, reason)) {
        values_ = std::move(values);
        return;
    }
    std::string aside;
    for (int n = 1; aside.empty() || pathExists(aside); ++n) aside = path_ + kCorruptMark + std::to_string(n);
    if (::rename(path_.c_str(), aside.c_str()) == 0) {
        platformLog(LogPriority::Warn, kTag, "%s is damaged (%s); moved it to %s and starting empty",
                    path_.c_str(), reason.c_str(), aside.c_str());
    } else {
        platformLog(LogPriority::Error, kTag,
                    "%s is damaged (%s) and cannot be moved aside (%s); starting empty", path_.c_str(),
                    reason.c_str(), std::strerror(errno));
    }
}

void KeyValueStore::removeStaleTemporaries() {
    namespace fs = std::filesystem;
    const std::string prefix = std::string(kFileName) + kTempMark;
    std::error_code ec;
    for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        char* rest = nullptr;
        const long pid = std::strtol(name.c_str() + prefix.size(), &rest, 10);
        if (pid <= 0 || *rest != '\0' || pid == ::getpid()) continue;
        // Only a writer that is gone leaves its file behind for good.
        if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
        std::error_code removeError;
        fs::remove(it->path(), removeError);
    }
}

bool KeyValueStore::getBool(const std::string& key, bool defaultValue) const {
    auto it = values_.find(key);
    const bool* b = it == values_.end() ? nullptr : std::get_if<bool>(&it->second);
    return b ? *b : defaultValue;
}

float KeyValueStore::getFloat(const std::string& key, float defaultValue) const {
    auto it = values_.find(key);
    const float* f = it == values_.end() ? nullptr : std::get_if<float>(&it->second);
    return f ? *f : defaultValue;
}

bool KeyValueStore::has(const std::string& key) const { return values_.count(key) != 0; }

void KeyValueStore::setBool(const std::string& key, bool value) {
    trace(TraceEvent("store").str("key", key).boolean("value", value));
    put(key, value);
}

void KeyValueStore::setFloat(const std::string& key, float value) {
    trace(TraceEvent("store").str("key", key).num("value", value));
    put(key, value);
}

void KeyValueStore::put(const std::string& key, std::variant<bool, float> value) {
    if (key.find('\0') != std::string::npos) {
        platformLog(LogPriority::Error, kTag, "refused a key with a NUL character");
        return;
    }
    values_[key] = value;
}

bool KeyValueStore::fail(const std::string& what, int error) {
    const std::string message = what + " (" + std::strerror(error) + ")";
    if (message != lastError_) {
        platformLog(LogPriority::Error, kTag, "%s; values are kept in memory only", message.c_str());
        lastError_ = message;
    }
    return false;
}

bool KeyValueStore::flush() {
    trace(TraceEvent("flush"));
    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    if (ec) return fail("cannot make the folder " + folder_, ec.value());

    const std::string temp = path_ + kTempMark + std::to_string(::getpid());
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return fail("cannot write " + temp, errno);
    if (!writeAll(fd, serialise(values_)) || ::fsync(fd) != 0) {
        const int e = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        return fail("cannot write " + temp, e);
    }
    if (::close(fd) != 0) {
        const int e = errno;
        ::unlink(temp.c_str());
        return fail("cannot write " + temp, e);
    }
    if (::rename(temp.c_str(), path_.c_str()) != 0) {
        const int e = errno;
        ::unlink(temp.c_str());
        return fail("cannot replace " + path_, e);
    }
    // The rename is durable only once the folder's entry is on disk too.
    const int dir = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        const bool synced = ::fsync(dir) == 0 || errno == EINVAL;
        const int e = errno;
        ::close(dir);
        if (!synced) return fail("cannot sync the folder " + folder_, e);
    }
    lastError_.clear();
    return true;
}

std::string KeyValueStore::defaultFolder() {
    const char* data = std::getenv("PAN_AND_PLATE_DATA");
    if (data && *data) return data;
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/pan-and-plate";
    const char* home = std::getenv("HOME");
    if (home && *home) return std::string(home) + "/.local/share/pan-and-plate";
    return "pan-and-plate-data";
}

namespace {
std::unique_ptr<KeyValueStore>& currentStore() {
    static std::unique_ptr<KeyValueStore> s;
    return s;
}
}  // namespace

KeyValueStore& store() {
    auto& s = currentStore();
    if (!s) s = std::make_unique<KeyValueStore>(KeyValueStore::defaultFolder());
    return *s;
}

void setStore(std::unique_ptr<KeyValueStore> s) { currentStore() = std::move(s); }

}  // namespace eng
