#include <emscripten.h>

#include <string>

#include "engine/storage/KeyValueStore.h"
#include "engine/storage/StoreFiles.h"

// clang-format off
// localStorage is written before the call returns, so a key set just before the tab closes or
// reloads is there at the next start, while the file's copy may not have reached IndexedDB yet.
// The first write also asks the browser to keep the site's storage under pressure.
EM_JS(int, pp_quick_journal_length, (const char* name), {
    try {
        var v = localStorage.getItem(UTF8ToString(name));
        return v === null ? 0 : new TextEncoder().encode(v).length;
    } catch (e) { return 0; }
});
EM_JS(void, pp_quick_journal_copy, (const char* name, char* out, int size), {
    try {
        var v = localStorage.getItem(UTF8ToString(name)) || "";
        HEAPU8.set(new TextEncoder().encode(v).subarray(0, size), out);
    } catch (e) {}
});
EM_JS(void, pp_quick_journal_write, (const char* name, const char* text), {
    var n = UTF8ToString(name), t = UTF8ToString(text);
    try {
        if (t) localStorage.setItem(n, t); else localStorage.removeItem(n);
    } catch (e) { console.warn("data: the quick copy of the settings could not be kept: " + e); }
    if (t && !Module.ppPersistAsked && navigator.storage && navigator.storage.persist) {
        Module.ppPersistAsked = true;
        navigator.storage.persist().then(function(kept) { Module.ppPersisted = kept; }, function() {});
    }
});
// clang-format on

namespace eng {

std::string StoreFiles::readQuickJournal(const std::string& name) {
    const int size = pp_quick_journal_length(name.c_str());
    std::string text(static_cast<size_t>(size > 0 ? size : 0), '\0');
    if (size > 0) pp_quick_journal_copy(name.c_str(), text.data(), size);
    return text;
}

void StoreFiles::writeQuickJournal(const std::string& name, const std::string& text) {
    pp_quick_journal_write(name.c_str(), text.c_str());
}

}  // namespace eng

// Page-test hook: a key set as the game sets it (set, then write).
extern "C" {

EMSCRIPTEN_KEEPALIVE void pp_store_set_bool(const char* key, int value) {
    eng::store().setBool(key, value != 0);
    eng::store().flush();
}

}  // extern "C"
