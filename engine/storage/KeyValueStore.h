// Persistent key-value store of bools and floats, kept in "settings.xml" in its folder.
//
// Writing: flush() takes an advisory lock on the folder (flock, which the kernel drops with the
// process, so a killed copy never leaves it held), reads the file again and writes the merge: the
// keys this run set since its last write over what is on disk, so two copies of the game on one
// folder never undo each other's keys. The lock is only taken when it is free at once: while
// another copy or program keeps it, a write never waits (it would freeze the frame); the values
// stay pending and go to this run's journal ("settings.xml.journal-PID", the same format, replaced
// atomically), tried again at every later flush. The next store opened on the folder, in this or a
// later launch, takes in the journals of processes that are gone and writes them under the lock;
// finish() (the exit) waits a bounded few seconds for a held lock before it leaves its journal. The
// file is replaced atomically (temporary file, fsync, rename, fsync of the folder), so after a
// crash or a power cut it holds either the old or the new contents. A write that fails (no space,
// read-only, quota) keeps the values pending and is logged once; every later flush tries again, and
// so do flushPendingStore() (run when the game goes to the background) and finishPendingStore() (at
// exit); the first success after a failure is logged once too. What the getters answer is always
// what the next write puts on disk. What is written is never a file the reader refuses: past
// kMaxFileBytes the layout goes compact, then entries of other types are dropped (largest first,
// with a log line); the game's own bools and floats never are, and a write they alone would make
// too big is refused, the values kept pending. Temporary files are created new (O_EXCL,
// O_NOFOLLOW): a link planted at their name is removed, never written through.
//
// Reading: only a regular file of at most kMaxFileBytes is read, opened so that it cannot block. A
// file that exists but cannot be read (no permission, an I/O error, a folder, FIFO or device in its
// place, too big) is never written over: the store keeps its values in memory for the run, with one
// log line naming the file and the reason. A file that is not a property list is moved aside (to
// "settings.xml.corrupt-N", byte for byte) with a log line naming both files; the whole entries
// before the damage in a cut-off file are kept. Entries of other types than bool and float (a host
// sharing the store) are kept and written back unchanged: the same element with the same text and
// children (only layout whitespace, comments and attributes inside it are not kept); getBool and
// getFloat give their defaults for them.
//
// Every set emits a "store" trace event and every flush a "flush" event.
//
// The file's format is StoreFormat.h; its files, their locking and the journals are FolderFiles.h.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/storage/StoreFormat.h"

namespace eng {

class KeyValueStore {
public:
    static constexpr size_t kMaxFileBytes = kMaxStoreFileBytes;
    // How long finish() waits for a lock another program keeps, at most.
    static constexpr int kExitWaitMs = 3000;

    // Opens (or starts) the store kept in `folder` (file "settings.xml" there). The folder is made
    // at the first flush. Temporary files left by a process that died while flushing are removed.
    explicit KeyValueStore(std::string folder);

    // A key that is absent, or holds another type, gives the default.
    bool getBool(const std::string& key, bool defaultValue = false) const;
    float getFloat(const std::string& key, float defaultValue = 0.0f) const;
    // Keys are any text without NUL characters (which the file cannot hold); such a key is refused
    // with a log line.
    void setBool(const std::string& key, bool value);
    void setFloat(const std::string& key, float value);
    // A first-launch default: traced and answered as setBool, but written only if the file still
    // has no entry for the key when the write holds the lock (another copy may have set it since).
    void seedBool(const std::string& key, bool value);
    // Whether the key has an entry, of any type.
    bool has(const std::string& key) const;
    // Writes the merge to disk; true once every value is there. False when the write failed (the
    // values stay pending) or the store lives in memory for this run.
    bool flush();
    // Flushes only when a value is waiting to be written (never in memory only); true when nothing
    // is left waiting.
    bool flushPending();
    // The exit's write: flushPending(), then, while the lock stays held, tries again for up to
    // `waitMs`; what is still owed then stays in the journal for the next launch. True when
    // nothing is left waiting.
    bool finish(int waitMs = kExitWaitMs);
    // A value set (or a write failed) and not yet on disk.
    bool pending() const { return pending_; }
    // The file could not be read at the start: nothing is written for the rest of the run.
    bool inMemoryOnly() const { return memoryOnly_; }

    // The browser build keeps the file in a copy that reaches the browser's storage only later:
    // there a key set by this run stays "set" until committed() names a mark taken after it, so a
    // merge with the stored copy made before then still puts the key over it. Until then the key
    // is also in the quick journal (StoreFiles::writeQuickJournal), written before the set
    // returns, which the next store opened takes in as its own unwritten keys: a key set just
    // before a reload or a closed tab is never lost.
    void keepUnwrittenUntilCommitted(bool on) { deferCommit_ = on; }
    unsigned changeMark() const { return changes_; }
    void committed(unsigned mark);

    const std::string& filePath() const { return path_; }
    // This run's journal: present only while a write found the lock held.
    const std::string& journalPath() const { return journal_; }

    // Default folder: $PREFIX_DATA, else $XDG_DATA_HOME/NAME, else ~/.local/share/NAME, with the
    // program's name and environment prefix (engine/base/AppIdentity.h).
    static std::string defaultFolder();

    using Foreign = StoreForeign;
    using Value = StoreValue;

private:
    enum class Disk { Read, Absent, Unreadable };
    Disk readDisk(std::map<std::string, Value>& out, std::string& reason);
    void load();
    void removeStaleTemporaries();
    void adoptJournals();
    void adoptQuickJournal();
    void takeIn(StoreEntries& entries);
    void updateQuickJournal(const std::vector<std::string>& committedKeys);
    void put(const std::string& key, Value value, bool seed = false);
    bool writeFile();
    bool writeLocked(int folderFd);
    bool writeJournal();
    bool fitToReader(std::string& bytes);
    std::string temporaryPath() const;
    bool fail(const std::string& what, int error);
    bool failWith(const std::string& message);

    std::string folder_;
    std::string path_;
    std::string journal_;
    std::string quickJournal_;  // its name in the browser's quick storage
    std::map<std::string, Value> values_;
    std::map<std::string, unsigned> unwritten_;  // key -> change number of its latest set
    std::set<std::string> seeds_;                // unwritten keys that yield to an entry on disk
    std::vector<std::string> adopted_;           // journals of gone processes, taken into unwritten_
    unsigned changes_ = 0;
    bool pending_ = false;
    bool memoryOnly_ = false;
    bool deferCommit_ = false;
    bool failing_ = false;  // the last write failed (and was logged)
    bool busy_ = false;     // the last write found the lock held
};

// The engine's store (the runner opens it from --data DIR or the default folder).
KeyValueStore& store();
void setStore(std::unique_ptr<KeyValueStore> s);
// Writes what the current store still holds unwritten, if a store is open (at the background and
// at exit).
void flushPendingStore();
// The exit's write of the current store (KeyValueStore::finish).
void finishPendingStore();

}  // namespace eng
