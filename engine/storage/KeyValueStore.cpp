#include "engine/storage/KeyValueStore.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <vector>

#include "engine/base/AppIdentity.h"
#include "engine/base/Log.h"
#include "engine/diagnostics/Trace.h"
#include "engine/plist/PropertyList.h"
#include "engine/storage/StoreFiles.h"

namespace eng {

namespace {

constexpr const char* kFileName = "settings.xml";
constexpr const char* kTempMark = ".tmp-";
constexpr const char* kCorruptMark = ".corrupt-";
constexpr const char* kJournalMark = ".journal-";
constexpr int kRetryMs = 20;  // between the exit's tries at a held lock
constexpr const char* kTag = "store";

using Value = KeyValueStore::Value;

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

// XML text: markup characters and control characters as references, so any text reads back
// exactly as it was written. Keys have every control character as a reference; a foreign entry's
// text keeps its tabs and line ends as they were. In the `compact` form a '>' is a reference only
// where it would close "]]>", so that a text full of them does not grow fourfold past what the
// reader takes.
std::string escape(const std::string& s, bool keepLayout = false, bool compact = false) {
    std::string out;
    for (char c : s) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>' && (!compact || (out.size() >= 2 && out.compare(out.size() - 2, 2, "]]") == 0)))
            out += "&gt;";
        else if (u < 0x20 && !(keepLayout && (c == '\t' || c == '\n')))
            out += "&#" + std::to_string(u) + ";";
        else
            out += c;
    }
    return out;
}

// An element's character data: all its text and CDATA children, joined. A comment or processing
// instruction splits the text into two nodes, and the first alone would read "-<!---->2e-3" as "-"
// (a foreign entry then, written back as "-2e-3" and read as a number the next time).
std::string allText(const XmlNode& n) {
    std::string out;
    for (const XmlNode& c : n.children)
        if (c.kind != XmlNode::Kind::Element) out += c.text;
    return out;
}

// An element as XML text, children included: how a foreign entry is kept and written back.
void appendXml(std::string& out, const XmlNode& n, bool compact) {
    switch (n.kind) {
        case XmlNode::Kind::Element:
            out += '<' + n.name;
            if (n.children.empty()) {
                out += "/>";
                return;
            }
            out += '>';
            for (const XmlNode& c : n.children) appendXml(out, c, compact);
            out += "</" + n.name + '>';
            return;
        case XmlNode::Kind::Text: out += escape(n.text, true, compact); return;
        case XmlNode::Kind::CData: out += "<![CDATA[" + n.text + "]]>"; return;
    }
}

// One entry per pair of lines; `compact` leaves the layout out (a file near the reader's limit).
std::string serialise(const std::map<std::string, Value>& values, bool compact = false) {
    const char* indent = compact ? "" : "    ";
    const char* end = compact ? "" : "\n";
    std::string out =
        std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">") + end + "<dict>" + end;
    for (const auto& [key, value] : values) {
        out += indent + ("<key>" + escape(key, false, compact) + "</key>") + end + indent;
        if (const bool* b = std::get_if<bool>(&value)) {
            out += *b ? "<true/>" : "<false/>";
        } else if (const float* f = std::get_if<float>(&value)) {
            out += "<real>" + formatFloat(*f) + "</real>";
        } else {
            const KeyValueStore::Foreign& other = std::get<KeyValueStore::Foreign>(value);
            out += compact ? other.compactXml : other.xml;
        }
        out += end;
    }
    out += std::string("</dict>") + end + "</plist>\n";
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

// Reads the file's entries; false (with the reason) when it is not a property list of key and
// value pairs.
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
        const std::string name = allText(key);
        if (v == entries.size() || entries[v].kind != XmlNode::Kind::Element || entries[v].isElement("key")) {
            reason = "key \"" + name + "\" has no value";
            return false;
        }
        const XmlNode& value = entries[v];
        const std::string& type = value.name;
        float f = 0;
        if ((type == "true" || type == "false") && value.children.empty()) {
            out[name] = type == "true";
        } else if (type == "real" && parseFloat(allText(value), f)) {
            out[name] = f;
        } else {
            // Someone else's entry (the host may share the store): kept as it is.
            KeyValueStore::Foreign foreign;
            appendXml(foreign.xml, value, false);
            appendXml(foreign.compactXml, value, true);
            out[name] = std::move(foreign);
        }
        k = v;
    }
    return true;
}

// The entries of a damaged file that come whole before the damage (a file cut off short): the
// longest run of whole entries that still reads as a property list once closed. Each entry starts
// at a <key>, so those are the places to cut; the cut that reads moves forward only up to the
// damage, which a binary search finds.
std::map<std::string, Value> wholeEntriesBefore(const std::string& bytes) {
    std::map<std::string, Value> out;
    std::string reason;
    for (const char* close : {"</plist>", "</dict></plist>"}) {
        if (parse(bytes + close, out, reason)) return out;
        out.clear();
    }
    std::vector<size_t> cuts;
    for (size_t at = bytes.find("<key"); at != std::string::npos; at = bytes.find("<key", at + 1)) cuts.push_back(at);
    auto reads = [&](size_t i, std::map<std::string, Value>& values) {
        values.clear();
        return parse(bytes.substr(0, cuts[i]) + "</dict></plist>", values, reason);
    };
    std::map<std::string, Value> trial;
    size_t lo = 0, hi = cuts.size();  // the last cut that reads is below hi
    bool found = false;
    while (lo < hi) {
        const size_t mid = lo + (hi - lo) / 2;
        if (reads(mid, trial)) {
            out = std::move(trial);
            found = true;
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    if (!found) out.clear();
    return out;
}

bool writeAll(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = storeFiles().write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) errno = ENOSPC;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

const char* kindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "it is a folder";
    if (S_ISFIFO(mode)) return "it is a FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "it is a device";
    if (S_ISSOCK(mode)) return "it is a socket";
    return "it is not a regular file";
}

// Whether a file of this kind and size is one the store reads; the reason when not.
bool readable(const struct stat& st, std::string& reason) {
    if (!S_ISREG(st.st_mode)) {
        reason = kindOf(st.st_mode);
        return false;
    }
    if (static_cast<unsigned long long>(st.st_size) > KeyValueStore::kMaxFileBytes) {
        reason = "it is " + std::to_string(static_cast<long long>(st.st_size)) + " bytes, more than the " +
                 std::to_string(KeyValueStore::kMaxFileBytes) + " a settings file may have";
        return false;
    }
    return true;
}

enum class Read { Ok, Absent, Failed };

// The whole file. Only a regular file of a sane size is read, and it is opened without blocking,
// so a FIFO, a device or a huge file in its place never stalls or floods the game.
Read readFile(const std::string& path, std::string& out, std::string& reason) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) return Read::Absent;
        reason = std::strerror(errno);
        return Read::Failed;
    }
    if (!readable(st, reason)) return Read::Failed;
    const int fd = storeFiles().open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0);
    if (fd < 0) {
        if (errno == ENOENT) return Read::Absent;  // replaced between the two looks
        reason = std::strerror(errno);
        return Read::Failed;
    }
    // What was opened may not be what was looked at.
    if (::fstat(fd, &st) != 0 || !readable(st, reason)) {
        if (reason.empty()) reason = std::strerror(errno);
        ::close(fd);
        return Read::Failed;
    }
    char buf[8192];
    for (;;) {
        const ssize_t n = storeFiles().read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            reason = std::strerror(errno);
            ::close(fd);
            return Read::Failed;
        }
        if (n == 0) break;
        out.append(buf, static_cast<size_t>(n));
        if (out.size() > KeyValueStore::kMaxFileBytes) {
            reason = "it grew past " + std::to_string(KeyValueStore::kMaxFileBytes) + " bytes while being read";
            ::close(fd);
            return Read::Failed;
        }
    }
    ::close(fd);
    return Read::Ok;
}

// A file made new for writing. A name already taken (a file left by an earlier process of the same
// id, or a link planted there) is removed first, never opened: O_EXCL and O_NOFOLLOW keep the
// write from landing anywhere but in a fresh file of this folder.
int createNew(const std::string& path) {
    const int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    int fd = storeFiles().open(path.c_str(), flags, 0644);
    if (fd < 0 && errno == EEXIST && ::unlink(path.c_str()) == 0) fd = storeFiles().open(path.c_str(), flags, 0644);
    return fd;
}

// The process id a name of the folder ends in after `prefix`, or 0 when it is not such a name.
long pidAfter(const std::string& name, const std::string& prefix) {
    if (name.compare(0, prefix.size(), prefix) != 0) return 0;
    char* rest = nullptr;
    const long pid = std::strtol(name.c_str() + prefix.size(), &rest, 10);
    return pid > 0 && *rest == '\0' ? pid : 0;
}

// Whether the process is still there, this one included (its files are its own to finish).
bool running(long pid) { return pid == ::getpid() || ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH; }

bool pathExists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// An exclusive advisory lock on the folder for as long as it lives. The kernel drops it with the
// process, so a copy killed while writing never leaves it held. Without a folder, or on a file
// system without locks, there is none and the store goes ahead as it would on a system without
// them; busy() tells that another copy kept it past the wait.
class FolderLock {
public:
    explicit FolderLock(const std::string& folder) : fd_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        if (fd_ >= 0 && storeFiles().lock(fd_) != 0) busy_ = errno == EWOULDBLOCK;
    }
    ~FolderLock() {
        if (fd_ >= 0) ::close(fd_);  // closing drops the lock
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    int fd() const { return fd_; }
    bool busy() const { return busy_; }

private:
    int fd_;
    bool busy_ = false;
};

}  // namespace

KeyValueStore::KeyValueStore(std::string folder)
    : folder_(folder.empty() ? std::string(".") : std::move(folder)),
      path_(folder_ + "/" + kFileName),
      journal_(path_ + kJournalMark + std::to_string(::getpid())) {
    removeStaleTemporaries();
    load();
}

KeyValueStore::Disk KeyValueStore::readDisk(std::map<std::string, Value>& out, std::string& reason) {
    std::string bytes;
    switch (readFile(path_, bytes, reason)) {
        case Read::Absent: return Disk::Absent;
        case Read::Failed: return Disk::Unreadable;
        case Read::Ok: break;
    }
    std::string damage;
    if (bytes.empty()) damage = "the file is empty";
    if (damage.empty() && parse(bytes, out, damage)) return Disk::Read;

    // Not a property list: kept aside byte for byte, with what can still be read from it.
    std::string aside;
    for (int n = 1; aside.empty() || pathExists(aside); ++n) aside = path_ + kCorruptMark + std::to_string(n);
    if (storeFiles().rename(path_.c_str(), aside.c_str()) != 0) {
        reason = "it is damaged (" + damage + ") and cannot be moved aside (" + std::strerror(errno) + ")";
        return Disk::Unreadable;
    }
    out = wholeEntriesBefore(bytes);
    const std::string kept = out.empty()
                                 ? std::string("starting empty")
                                 : "kept the " + std::to_string(out.size()) + " whole entries before the damage";
    platformLog(LogPriority::Warn, kTag, "%s is damaged (%s); moved it to %s and %s", path_.c_str(), damage.c_str(),
                aside.c_str(), kept.c_str());
    return Disk::Read;
}

void KeyValueStore::load() {
    // Reading needs no lock (a write replaces the file whole); held, it keeps two copies from
    // setting the same damaged file aside at once, and a busy one is not waited for longer.
    const FolderLock lock(folder_);
    std::string reason;
    if (readDisk(values_, reason) != Disk::Unreadable) {
        adoptJournals();
        // Under the lock at once when it is free; else at this run's next write.
        if (!adopted_.empty() && lock.fd() >= 0 && !lock.busy()) writeLocked(lock.fd());
        return;
    }
    values_.clear();
    memoryOnly_ = true;
    platformLog(LogPriority::Error, kTag,
                "cannot read %s (%s); this run keeps its settings in memory and leaves the file as it is",
                path_.c_str(), reason.c_str());
}

void KeyValueStore::removeStaleTemporaries() {
    namespace fs = std::filesystem;
    const std::string prefix = std::string(kFileName) + kTempMark;
    std::error_code ec;
    for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
        const long pid = pidAfter(it->path().filename().string(), prefix);
        // Only a writer that is gone leaves its file behind for good.
        if (pid == 0 || running(pid)) continue;
        std::error_code removeError;
        fs::remove(it->path(), removeError);
    }
}

// What runs that are gone could not write under the lock: taken in as this run's own unwritten
// values (over what the file holds, as their write would have put them), and the journals removed
// once this run has written them.
void KeyValueStore::adoptJournals() {
    namespace fs = std::filesystem;
    const std::string prefix = std::string(kFileName) + kJournalMark;
    std::error_code ec;
    std::vector<std::string> journals;
    for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
        const long pid = pidAfter(it->path().filename().string(), prefix);
        if (pid != 0 && !running(pid)) journals.push_back(it->path().string());
    }
    std::sort(journals.begin(), journals.end());
    for (const std::string& journal : journals) {
        std::string bytes, reason;
        std::map<std::string, Value> entries;
        if (readFile(journal, bytes, reason) != Read::Ok || !parse(bytes, entries, reason)) {
            platformLog(LogPriority::Warn, kTag, "cannot read the journal %s (%s); removed it", journal.c_str(),
                        reason.empty() ? "not a property list" : reason.c_str());
            ::unlink(journal.c_str());
            continue;
        }
        for (auto& [key, value] : entries) {
            values_[key] = std::move(value);
            unwritten_[key] = ++changes_;
            seeds_.erase(key);
        }
        pending_ = true;
        adopted_.push_back(journal);
        platformLog(LogPriority::Info, kTag, "took in %zu values from %s, left by a run that could not write them",
                    entries.size(), journal.c_str());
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

void KeyValueStore::seedBool(const std::string& key, bool value) {
    trace(TraceEvent("store").str("key", key).boolean("value", value));
    if (values_.count(key)) return;  // the file has its own value already
    put(key, value);
    if (values_.count(key)) seeds_.insert(key);
}

void KeyValueStore::put(const std::string& key, Value value) {
    if (key.find('\0') != std::string::npos) {
        platformLog(LogPriority::Error, kTag, "refused a key with a NUL character");
        return;
    }
    values_[key] = std::move(value);
    unwritten_[key] = ++changes_;
    seeds_.erase(key);
    pending_ = true;
}

void KeyValueStore::committed(unsigned mark) {
    for (auto it = unwritten_.begin(); it != unwritten_.end();) {
        if (it->second > mark) {
            ++it;
            continue;
        }
        seeds_.erase(it->first);
        it = unwritten_.erase(it);
    }
}

bool KeyValueStore::failWith(const std::string& message) {
    pending_ = true;
    if (!failing_) {
        platformLog(LogPriority::Error, kTag, "%s; the values are kept and written at the next chance",
                    message.c_str());
        failing_ = true;
    }
    return false;
}

bool KeyValueStore::fail(const std::string& what, int error) {
    return failWith(what + " (" + std::strerror(error) + ")");
}

bool KeyValueStore::flush() {
    trace(TraceEvent("flush"));
    // The file that could not be read is left as it is; this run lives in memory.
    if (memoryOnly_) return false;
    return writeFile();
}

bool KeyValueStore::flushPending() {
    if (!pending_) return true;
    if (memoryOnly_) return false;
    return flush();
}

bool KeyValueStore::finish(int waitMs) {
    if (flushPending()) return true;
    for (int waited = 0; busy_ && waited < waitMs; waited += kRetryMs) {
        storeFiles().pause(kRetryMs);
        if (writeFile()) return true;
    }
    if (busy_)
        platformLog(LogPriority::Warn, kTag, "%s stayed locked; the next launch writes what %s holds", folder_.c_str(),
                    journal_.c_str());
    return false;
}

bool KeyValueStore::writeFile() {
    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    if (ec) return fail("cannot make the folder " + folder_, ec.value());

    const FolderLock lock(folder_);
    busy_ = lock.busy();
    if (!busy_) return writeLocked(lock.fd());
    // Kept where no lock is needed, this run's own file, until a later write takes the lock.
    const bool kept = writeJournal();
    return failWith("another copy of the game or another program keeps " + folder_ + " locked" +
                    (kept ? "; this run's values wait in " + journal_ : std::string()));
}

bool KeyValueStore::writeLocked(int folderFd) {
    // Another copy of the game may have written since this one read: its keys stay, this run's
    // unwritten keys go over them, except first-launch defaults, which yield to any value there.
    std::map<std::string, Value> disk;
    std::string reason;
    if (readDisk(disk, reason) == Disk::Unreadable)
        return failWith("cannot read " + path_ + " to write over it (" + reason + ")");
    for (auto& [key, value] : disk) {
        const auto unwritten = unwritten_.find(key);
        if (unwritten != unwritten_.end() && !seeds_.count(key)) continue;
        if (unwritten != unwritten_.end()) unwritten_.erase(unwritten);
        seeds_.erase(key);
        values_[key] = std::move(value);
    }
    std::string bytes = serialise(values_);
    if (!fitToReader(bytes)) {
        return failWith(path_ + " would be more than the " + std::to_string(kMaxFileBytes) +
                        " bytes the store reads, with the game's own entries alone");
    }
    if (!replaceFile(path_, bytes, folderFd, reason)) return failWith(reason);
    if (!deferCommit_) {
        unwritten_.clear();
        seeds_.clear();
    }
    pending_ = false;
    busy_ = false;
    ::unlink(journal_.c_str());
    for (const std::string& journal : adopted_) ::unlink(journal.c_str());
    adopted_.clear();
    if (failing_) {
        platformLog(LogPriority::Info, kTag, "wrote %s again; the pending values are on disk", path_.c_str());
        failing_ = false;
    }
    return true;
}

// This run's unwritten values (not the first-launch defaults, which must not go over what another
// copy sets meanwhile), in the file's own format.
bool KeyValueStore::writeJournal() {
    std::map<std::string, Value> owed;
    for (const auto& [key, change] : unwritten_) {
        if (!seeds_.count(key)) owed[key] = values_.at(key);
    }
    if (owed.empty()) return true;
    const std::string bytes = serialise(owed, true);
    if (bytes.size() > kMaxFileBytes) return false;
    const int folderFd = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    std::string error;
    const bool saved = folderFd >= 0 && replaceFile(journal_, bytes, folderFd, error);
    if (folderFd >= 0) ::close(folderFd);
    return saved;
}

// A file the reader takes: the layout goes first, then the entries of other types, largest first.
// The game's own entries are never dropped; false when they alone are too many.
bool KeyValueStore::fitToReader(std::string& bytes) {
    if (bytes.size() <= kMaxFileBytes) return true;
    bytes = serialise(values_, true);
    if (bytes.size() <= kMaxFileBytes) return true;
    std::vector<std::pair<size_t, std::string>> foreign;  // the bytes each entry takes, its key
    size_t foreignBytes = 0;
    for (const auto& [key, value] : values_) {
        if (const Foreign* f = std::get_if<Foreign>(&value)) {
            foreign.emplace_back(escape(key, false, true).size() + f->compactXml.size() + 11, key);  // <key></key>
            foreignBytes += foreign.back().first;
        }
    }
    if (bytes.size() - foreignBytes > kMaxFileBytes) return false;
    std::sort(foreign.begin(), foreign.end(), std::greater<>());
    size_t size = bytes.size(), dropped = 0;
    for (const auto& [entryBytes, key] : foreign) {
        if (size <= kMaxFileBytes) break;
        size -= entryBytes;
        values_.erase(key);
        unwritten_.erase(key);
        ++dropped;
    }
    bytes = serialise(values_, true);
    platformLog(LogPriority::Warn, kTag,
                "%s would be more than the %zu bytes the store reads: dropped %zu entries of types the game does not "
                "use, the largest first",
                path_.c_str(), kMaxFileBytes, dropped);
    return bytes.size() <= kMaxFileBytes;
}

// Replaces `path` whole: a temporary file made new, written, synced, renamed over it, and the
// folder synced so that the rename lasts too. False with what failed in `error`.
bool KeyValueStore::replaceFile(const std::string& path, const std::string& bytes, int folderFd, std::string& error) {
    auto failed = [&](const std::string& what, int e) {
        error = what + " (" + std::strerror(e) + ")";
        return false;
    };
    const std::string temp = path_ + kTempMark + std::to_string(::getpid());
    const int fd = createNew(temp);
    if (fd < 0) return failed("cannot write " + temp, errno);
    if (!writeAll(fd, bytes) || storeFiles().fsync(fd) != 0) {
        const int e = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        return failed("cannot write " + temp, e);
    }
    if (::close(fd) != 0) {
        const int e = errno;
        ::unlink(temp.c_str());
        return failed("cannot write " + temp, e);
    }
    if (storeFiles().rename(temp.c_str(), path.c_str()) != 0) {
        const int e = errno;
        ::unlink(temp.c_str());
        return failed("cannot replace " + path, e);
    }
    if (folderFd >= 0 && storeFiles().fsync(folderFd) != 0 && errno != EINVAL)
        return failed("cannot sync the folder " + folder_, errno);
    return true;
}

std::string KeyValueStore::defaultFolder() {
    const std::string& name = appIdentity().name;
    const char* data = appEnv("DATA");
    if (data && *data) return data;
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/" + name;
    const char* home = std::getenv("HOME");
    if (home && *home) return std::string(home) + "/.local/share/" + name;
    return name + "-data";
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

void flushPendingStore() {
    if (currentStore()) currentStore()->flushPending();
}

void finishPendingStore() {
    if (currentStore()) currentStore()->finish();
}

}  // namespace eng
