#include "engine/storage/KeyValueStore.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <vector>

#include "engine/base/AppIdentity.h"
#include "engine/base/Log.h"
#include "engine/diagnostics/Trace.h"
#include "engine/storage/FolderFiles.h"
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

}  // namespace

KeyValueStore::KeyValueStore(std::string folder)
    : folder_(folder.empty() ? std::string(".") : std::move(folder)),
      path_(folder_ + "/" + kFileName),
      journal_(path_ + kJournalMark + std::to_string(::getpid())),
      quickJournal_(appIdentity().name + " settings journal " + path_) {
    removeStaleTemporaries();
    load();
}

std::string KeyValueStore::temporaryPath() const { return path_ + kTempMark + std::to_string(::getpid()); }

KeyValueStore::Disk KeyValueStore::readDisk(std::map<std::string, Value>& out, std::string& reason) {
    std::string bytes;
    switch (readStoreFile(path_, bytes, reason)) {
        case StoreRead::Absent: return Disk::Absent;
        case StoreRead::Failed: return Disk::Unreadable;
        case StoreRead::Ok: break;
    }
    std::string damage;
    if (bytes.empty()) damage = "the file is empty";
    if (damage.empty() && parseStore(bytes, out, damage)) return Disk::Read;

    // Not a property list: kept aside byte for byte, with what can still be read from it.
    std::string aside;
    for (int n = 1; aside.empty() || pathExists(aside); ++n) aside = path_ + kCorruptMark + std::to_string(n);
    if (storeFiles().rename(path_.c_str(), aside.c_str()) != 0) {
        reason = "it is damaged (" + damage + ") and cannot be moved aside (" + std::strerror(errno) + ")";
        return Disk::Unreadable;
    }
    out = wholeStoreEntriesBefore(bytes);
    const std::string kept = out.empty()
                                 ? std::string("starting empty")
                                 : "kept the " + std::to_string(out.size()) + " whole entries before the damage";
    platformLog(LogPriority::Warn, kTag, "%s is damaged (%s); moved it to %s and %s", path_.c_str(), damage.c_str(),
                aside.c_str(), kept.c_str());
    return Disk::Read;
}

void KeyValueStore::load() {
    // Reading needs no lock (a write replaces the file whole); held, it keeps two copies from
    // setting the same damaged file aside at once, and a busy one is not waited for.
    const FolderLock lock(folder_);
    std::string reason;
    if (readDisk(values_, reason) != Disk::Unreadable) {
        adoptJournals();
        adoptQuickJournal();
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
    for (const auto& [path, pid] : pidNamedFiles(folder_, std::string(kFileName) + kTempMark)) {
        // Only a writer that is gone leaves its file behind for good.
        if (!processRunning(pid)) ::unlink(path.c_str());
    }
}

// What runs that are gone could not write under the lock: taken in as this run's own unwritten
// values (over what the file holds, as their write would have put them), and the journals removed
// once this run has written them.
void KeyValueStore::adoptJournals() {
    std::vector<std::string> journals;
    for (const auto& [path, pid] : pidNamedFiles(folder_, std::string(kFileName) + kJournalMark)) {
        if (!processRunning(pid)) journals.push_back(path);
    }
    std::sort(journals.begin(), journals.end());
    for (const std::string& journal : journals) {
        std::string bytes, reason;
        std::map<std::string, Value> entries;
        if (readStoreFile(journal, bytes, reason) != StoreRead::Ok || !parseStore(bytes, entries, reason)) {
            platformLog(LogPriority::Warn, kTag, "cannot read the journal %s (%s); removed it", journal.c_str(),
                        reason.empty() ? "not a property list" : reason.c_str());
            ::unlink(journal.c_str());
            continue;
        }
        const size_t count = entries.size();
        takeIn(entries);
        adopted_.push_back(journal);
        platformLog(LogPriority::Info, kTag, "took in %zu values from %s, left by a run that could not write them",
                    count, journal.c_str());
    }
}

void KeyValueStore::adoptQuickJournal() {
    const std::string text = storeFiles().readQuickJournal(quickJournal_);
    if (text.empty()) return;
    StoreEntries entries;
    std::string reason;
    if (!parseStore(text, entries, reason)) {
        platformLog(LogPriority::Warn, kTag, "the quick journal of %s is damaged (%s); dropped it", path_.c_str(),
                    reason.c_str());
        storeFiles().writeQuickJournal(quickJournal_, "");
        return;
    }
    takeIn(entries);
}

// Values a journal kept, taken in as this run's own unwritten ones.
void KeyValueStore::takeIn(StoreEntries& entries) {
    for (auto& [key, value] : entries) {
        values_[key] = std::move(value);
        unwritten_[key] = ++changes_;
        seeds_.erase(key);
    }
    pending_ = true;
}

// The quick journal holds what this run (and any other tab) set and the browser has not kept yet:
// this run's unwritten keys go in, the ones it now knows kept come out where they still hold the
// value it kept. First-launch defaults stay out (they must never go over another tab's value).
void KeyValueStore::updateQuickJournal(const std::vector<std::string>& committedKeys) {
    StoreEntries journal;
    std::string reason;
    const std::string before = storeFiles().readQuickJournal(quickJournal_);
    if (!before.empty() && !parseStore(before, journal, reason)) journal.clear();
    for (const std::string& key : committedKeys) {
        const auto it = journal.find(key);
        const auto kept = values_.find(key);
        if (it != journal.end() && kept != values_.end() && it->second == kept->second) journal.erase(it);
    }
    for (const auto& [key, change] : unwritten_) {
        if (!seeds_.count(key)) journal[key] = values_.at(key);
    }
    const std::string after = journal.empty() ? std::string() : serialiseStore(journal, true);
    if (after != before) storeFiles().writeQuickJournal(quickJournal_, after);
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
    put(key, value, true);
}

void KeyValueStore::put(const std::string& key, Value value, bool seed) {
    if (key.find('\0') != std::string::npos) {
        platformLog(LogPriority::Error, kTag, "refused a key with a NUL character");
        return;
    }
    values_[key] = std::move(value);
    unwritten_[key] = ++changes_;
    if (seed)
        seeds_.insert(key);
    else
        seeds_.erase(key);
    pending_ = true;
    if (deferCommit_) updateQuickJournal({});
}

void KeyValueStore::committed(unsigned mark) {
    std::vector<std::string> kept;
    for (auto it = unwritten_.begin(); it != unwritten_.end();) {
        if (it->second > mark) {
            ++it;
            continue;
        }
        seeds_.erase(it->first);
        kept.push_back(it->first);
        it = unwritten_.erase(it);
    }
    if (deferCommit_) updateQuickJournal(kept);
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
    std::string bytes = serialiseStore(values_);
    if (!fitToReader(bytes)) {
        return failWith(path_ + " would be more than the " + std::to_string(kMaxFileBytes) +
                        " bytes the store reads, with the game's own entries alone");
    }
    if (!replaceFile(path_, temporaryPath(), bytes, folderFd, reason)) return failWith(reason);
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
    const std::string bytes = serialiseStore(owed, true);
    if (bytes.size() > kMaxFileBytes) return false;
    const int folderFd = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    std::string error;
    const bool saved = folderFd >= 0 && replaceFile(journal_, temporaryPath(), bytes, folderFd, error);
    if (folderFd >= 0) ::close(folderFd);
    return saved;
}

// A file the reader takes: the layout goes first, then the entries of other types, largest first.
// The game's own entries are never dropped; false when they alone are too many.
bool KeyValueStore::fitToReader(std::string& bytes) {
    if (bytes.size() <= kMaxFileBytes) return true;
    bytes = serialiseStore(values_, true);
    if (bytes.size() <= kMaxFileBytes) return true;
    std::vector<std::pair<size_t, std::string>> foreign;  // the bytes each entry takes, its key
    size_t foreignBytes = 0;
    for (const auto& [key, value] : values_) {
        if (const Foreign* f = std::get_if<Foreign>(&value)) {
            foreign.emplace_back(compactForeignBytes(key, *f), key);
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
    bytes = serialiseStore(values_, true);
    platformLog(LogPriority::Warn, kTag,
                "%s would be more than the %zu bytes the store reads: dropped %zu entries of types the game does not "
                "use, the largest first",
                path_.c_str(), kMaxFileBytes, dropped);
    return bytes.size() <= kMaxFileBytes;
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
