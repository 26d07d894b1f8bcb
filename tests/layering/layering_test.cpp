// The layers of docs/ARCHITECTURE.md, checked: every #include "..." line of the tree against the
// table of what each layer may include, and every #include <...> against the standard library and a
// list of the platform's headers, each allowed only where it is used today. A failure names the file
// and line that breaks the rule.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Folder -> layer, the longest matching prefix wins. The engine's scene, actions and input are one
// layer (a node runs actions and has listeners; both act on nodes).
const std::pair<const char*, const char*> kLayerOfFolder[] = {
    {"engine/base/", "engine/base"},
    {"engine/plist/", "engine/plist"},
    {"engine/render/", "engine/render"},
    {"engine/audio/", "engine/audio"},
    {"engine/scene/", "engine/core"},
    {"engine/actions/", "engine/core"},
    {"engine/input/", "engine/core"},
    {"engine/diagnostics/", "engine/diagnostics"},
    {"engine/storage/", "engine/storage"},
    {"engine/hostmethods/", "engine/hostmethods"},
    {"engine/platform/", "engine/platform"},
    {"engine/testing/", "engine/testing"},
    {"game/", "game"},
    {"overlayhost/", "overlayhost"},
    {"bot/", "bot"},
    {"apps/desktop/", "apps/desktop"},
    {"apps/web/", "apps/web"},
    {"tests/", "tests"},
    {"bench/", "bench"},
    {"tools/", "tools"},
};

// What each layer may include besides itself.
const std::map<std::string, std::set<std::string>> kAllowed = {
    {"engine/base", {}},
    {"engine/plist", {"engine/base"}},
    {"engine/render", {"engine/base"}},
    {"engine/audio", {"engine/base"}},
    {"engine/core", {"engine/base", "engine/plist", "engine/render", "engine/audio"}},
    {"engine/diagnostics", {"engine/base", "engine/render", "engine/audio", "engine/core"}},
    {"engine/storage", {"engine/base", "engine/plist", "engine/diagnostics"}},
    {"engine/hostmethods", {"engine/base", "engine/diagnostics"}},
    {"engine/platform",
     {"engine/base", "engine/plist", "engine/render", "engine/audio", "engine/core", "engine/diagnostics",
      "engine/storage", "engine/hostmethods"}},
    {"engine/testing",
     {"engine/base", "engine/plist", "engine/render", "engine/audio", "engine/core", "engine/diagnostics",
      "engine/storage", "engine/hostmethods", "engine/platform"}},
};

// Where a layer may include only some headers of a layer below it: a host knows the game only by
// its protocol (class path, method names, signatures), never the game's state.
const std::map<std::pair<std::string, std::string>, std::set<std::string>> kOnlyThese = {
    {{"overlayhost", "game"}, {"game/shell/HostProtocol.h"}},
};

// The product's libraries, in order: each may include the engine (without its test runner) and the
// ones before it.
const char* const kLibraries[] = {"game", "overlayhost", "bot"};

std::set<std::string> engineLayers(bool withTesting) {
    std::set<std::string> out;
    for (const auto& [layer, allowed] : kAllowed)
        if (withTesting || layer != "engine/testing") out.insert(layer);
    return out;
}

std::set<std::string> allowedFor(const std::string& layer) {
    if (auto it = kAllowed.find(layer); it != kAllowed.end()) return it->second;
    if (layer == "tools") return engineLayers(false);  // asset generators on the engine
    std::set<std::string> out = engineLayers(false);
    for (const char* library : kLibraries) {
        if (layer == library) return out;
        out.insert(library);
    }
    // The programs: every library. Tests and benchmarks: every library and the test runner, never
    // a program.
    if (layer == "tests" || layer == "bench") out.insert("engine/testing");
    return out;
}

std::string layerOf(const std::string& path) {
    std::string best;
    size_t bestLength = 0;
    for (const auto& [folder, layer] : kLayerOfFolder) {
        const size_t n = std::char_traits<char>::length(folder);
        if (path.compare(0, n, folder) == 0 && n > bestLength) {
            best = layer;
            bestLength = n;
        }
    }
    return best;
}

// The C++ and C standard libraries: any file may include them.
const std::set<std::string> kStandardHeaders = {
    // C++
    "algorithm", "any", "array", "atomic", "barrier", "bit", "bitset", "cassert", "cctype", "cerrno", "cfenv", "cfloat",
    "charconv", "chrono", "cinttypes", "climits", "clocale", "cmath", "codecvt", "compare", "complex", "concepts",
    "condition_variable", "coroutine", "csetjmp", "csignal", "cstdarg", "cstddef", "cstdint", "cstdio", "cstdlib",
    "cstring", "ctime", "cuchar", "cwchar", "cwctype", "deque", "exception", "execution", "expected", "filesystem",
    "format", "forward_list", "fstream", "functional", "future", "initializer_list", "iomanip", "ios", "iosfwd",
    "iostream", "istream", "iterator", "latch", "limits", "list", "locale", "map", "memory", "memory_resource", "mutex",
    "new", "numbers", "numeric", "optional", "ostream", "queue", "random", "ranges", "ratio", "regex",
    "scoped_allocator", "semaphore", "set", "shared_mutex", "source_location", "span", "sstream", "stack", "stdexcept",
    "stop_token", "streambuf", "string", "string_view", "syncstream", "system_error", "thread", "tuple", "type_traits",
    "typeindex", "typeinfo", "unordered_map", "unordered_set", "utility", "valarray", "variant", "vector", "version",
    // C
    "assert.h", "ctype.h", "errno.h", "fenv.h", "float.h", "inttypes.h", "iso646.h", "limits.h", "locale.h", "math.h",
    "setjmp.h", "signal.h", "stdalign.h", "stdarg.h", "stdbool.h", "stddef.h", "stdint.h", "stdio.h", "stdlib.h",
    "string.h", "time.h", "uchar.h", "wchar.h", "wctype.h"};

// Every other header of the system, with where it may be included: folders (ending in '/') or
// files. These are the platform's: using one somewhere new (or a new one) ties that code to a
// platform, so it belongs in a backend folder, and then in this table.
const std::map<std::string, std::vector<std::string>> kPlatformHeaders = {
    {"EGL/egl.h", {"engine/render/gl/"}},
    {"EGL/eglext.h", {"engine/render/gl/"}},
    {"GLES2/gl2.h", {"engine/render/gl/", "bench/"}},
    {"SDL.h", {"engine/platform/sdl/", "engine/audio/sdl_mixer/", "tests/engine/", "bench/"}},
    {"SDL_mixer.h", {"engine/audio/sdl_mixer/", "tests/engine/"}},
    {"emscripten.h", {"engine/platform/web/", "engine/audio/web/", "engine/storage/web/", "apps/web/"}},
    {"emscripten/html5.h", {"engine/platform/web/"}},
    {"jni.h", {"engine/hostmethods/jni/", "tests/game/java/"}},
    {"pugixml.hpp", {"engine/plist/pugixml/", "tests/web/"}},
    {"stb/stb_image.h", {"engine/render/ImageCodec.cpp"}},
    {"stb/stb_image_write.h", {"engine/render/ImageCodec.cpp"}},
    {"stb_image.h", {"tests/engine/"}},
    {"gtest/gtest.h", {"tests/"}},
    {"benchmark/benchmark.h", {"bench/"}},
    // POSIX
    {"dlfcn.h", {"tests/engine/gl_desktop/", "bench/pace/"}},
    {"fcntl.h", {"engine/storage/", "engine/base/Assets.cpp", "tests/engine/", "tests/e2e/", "bench/"}},
    {"malloc.h", {"engine/platform/desktop/", "tests/engine/"}},
    {"spawn.h", {"engine/platform/desktop/", "bench/"}},
    {"sched.h", {"tests/engine/"}},
    {"sys/file.h", {"engine/storage/", "tests/engine/"}},
    {"sys/mman.h", {"bench/"}},
    {"sys/resource.h", {"bench/"}},
    {"sys/stat.h",
     {"engine/platform/web/", "engine/storage/", "engine/base/Assets.cpp", "engine/diagnostics/CommandLine.cpp",
      "tests/engine/", "tests/e2e/", "bench/"}},
    {"sys/types.h", {"engine/storage/"}},
    {"sys/wait.h", {"engine/platform/desktop/", "tests/engine/", "bench/"}},
    {"unistd.h",
     {"engine/storage/", "engine/base/Assets.cpp", "engine/diagnostics/CommandLine.cpp", "tests/engine/", "tests/e2e/",
      "bench/"}},
};

struct Include {
    std::string file;
    int line;
    std::string target;
    bool quoted;
};

// `#include "x"` or `#include <x>` (spaces allowed around the '#'); false for any other line.
bool parseInclude(const std::string& text, std::string& target, bool& quoted) {
    size_t i = text.find_first_not_of(" \t");
    if (i == std::string::npos || text[i] != '#') return false;
    i = text.find_first_not_of(" \t", i + 1);
    if (i == std::string::npos || text.compare(i, 7, "include") != 0) return false;
    i = text.find_first_not_of(" \t", i + 7);
    if (i == std::string::npos || (text[i] != '"' && text[i] != '<')) return false;
    quoted = text[i] == '"';
    const size_t end = text.find(quoted ? '"' : '>', i + 1);
    if (end == std::string::npos) return false;
    target = text.substr(i + 1, end - i - 1);
    return true;
}

std::vector<Include> includesOf(const fs::path& root, const std::string& relative) {
    std::vector<Include> out;
    std::ifstream in(root / relative);
    std::string text, target;
    bool quoted = false;
    for (int line = 1; std::getline(in, text); ++line)
        if (parseInclude(text, target, quoted)) out.push_back({relative, line, target, quoted});
    return out;
}

std::vector<std::string> sourceFiles(const fs::path& root) {
    std::vector<std::string> out;
    for (const char* top : {"engine", "game", "overlayhost", "bot", "apps", "tests", "bench", "tools"}) {
        if (!fs::exists(root / top)) continue;
        for (auto it = fs::recursive_directory_iterator(root / top); it != fs::recursive_directory_iterator(); ++it) {
            // The browser test's npm packages are not ours.
            if (it->is_directory() && it->path().filename() == "node_modules") {
                it.disable_recursion_pending();
                continue;
            }
            const std::string ext = it->path().extension().string();
            if (!it->is_regular_file() || (ext != ".cpp" && ext != ".h" && ext != ".hpp" && ext != ".c")) continue;
            out.push_back(fs::relative(it->path(), root).generic_string());
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

// The rule an include breaks, or "" when it keeps them all.
std::string breach(const Include& inc) {
    const std::string from = layerOf(inc.file);
    if (!inc.quoted) {
        if (kStandardHeaders.count(inc.target)) return "";
        const auto platform = kPlatformHeaders.find(inc.target);
        if (platform == kPlatformHeaders.end())
            return "<" + inc.target + "> is neither a standard header nor one of the platform headers listed";
        std::string where;
        for (const std::string& place : platform->second) {
            if (inc.file.rfind(place, 0) == 0) return "";
            where += (where.empty() ? "" : ", ") + place;
        }
        return "<" + inc.target + "> is a platform header, allowed only in " + where;
    }
    // Includes beside the file (a test's own fixture) stay in its folder.
    if (inc.target.find('/') == std::string::npos) return "";
    const std::string to = layerOf(inc.target);
    if (to.empty()) return "";  // a path of a folder outside the layers (none today)
    if (to == from) return "";
    if (!allowedFor(from).count(to)) return from + " may not include " + to;
    if (auto only = kOnlyThese.find({from, to}); only != kOnlyThese.end() && !only->second.count(inc.target))
        return from + " may include only " + *only->second.begin() + " of " + to;
    return "";
}

}  // namespace

TEST(Layering, EveryIncludeKeepsToTheLayerTable) {
    const fs::path root = PP_SOURCE_DIR;
    const std::vector<std::string> files = sourceFiles(root);
    ASSERT_GT(files.size(), 100u) << "the source tree was not found under " << root;
    int checked = 0;
    for (const std::string& file : files) {
        for (const Include& inc : includesOf(root, file)) {
            ++checked;
            const std::string why = breach(inc);
            EXPECT_TRUE(why.empty()) << inc.file << ":" << inc.line << ": #include " << (inc.quoted ? "\"" : "<")
                                     << inc.target << (inc.quoted ? "\"" : ">") << ": " << why;
        }
    }
    EXPECT_GT(checked, 1000);
}

TEST(Layering, TheEngineNamesNoProduct) {
    // The program's name and environment prefix come from the program (eng::setAppIdentity).
    const fs::path root = PP_SOURCE_DIR;
    for (const std::string& file : sourceFiles(root)) {
        if (file.rfind("engine/", 0) != 0) continue;
        std::ifstream in(root / file);
        std::string text;
        for (int line = 1; std::getline(in, text); ++line) {
            for (const char* name : {"pan-and-plate", "PAN_AND_PLATE", "panandplate", "Pan & Plate"})
                EXPECT_EQ(text.find(name), std::string::npos) << file << ":" << line << ": names the product";
        }
    }
}

TEST(Layering, TheTableItselfHasNoCircle) {
    // Each layer's allowed set must not reach back to it.
    std::set<std::string> layers;
    for (const auto& [folder, layer] : kLayerOfFolder) layers.insert(layer);
    for (const std::string& start : layers) {
        std::set<std::string> seen;
        const std::set<std::string> first = allowedFor(start);
        std::vector<std::string> todo(first.begin(), first.end());
        while (!todo.empty()) {
            const std::string l = todo.back();
            todo.pop_back();
            if (!seen.insert(l).second) continue;
            EXPECT_NE(l, start) << start << " can reach itself through the table";
            for (const std::string& next : allowedFor(l)) todo.push_back(next);
        }
    }
}

TEST(Layering, TheRulesCatchWrongIncludes) {
    // A few includes that must be refused, so the check above cannot pass by accepting everything.
    const Include wrong[] = {
        {"engine/render/Renderer.cpp", 1, "engine/scene/Node.h", true},
        {"engine/base/Log.cpp", 1, "engine/platform/Runner.h", true},
        {"engine/storage/KeyValueStore.cpp", 1, "engine/platform/Runner.h", true},
        {"game/shell/GameApp.cpp", 1, "overlayhost/OverlayHost.h", true},
        {"game/shell/GameApp.cpp", 1, "engine/testing/TestRunner.h", true},
        {"overlayhost/OverlayHost.cpp", 1, "bot/Autoplay.h", true},
        {"overlayhost/OverlayHost.cpp", 1, "game/shell/GameState.h", true},
        {"bot/Monkey.cpp", 1, "apps/desktop/main.cpp", true},
        {"tests/game/x_test.cpp", 1, "apps/web/PageHost.h", true},
        {"game/screens/MainScreen.cpp", 1, "SDL.h", false},
        {"overlayhost/OverlayHost.cpp", 1, "pugixml.hpp", false},
        // System headers: one no table lists, and listed ones outside their places.
        {"game/shell/GameApp.cpp", 1, "android/native_window.h", false},
        {"engine/platform/sdl/SdlRunner.cpp", 1, "X11/Xlib.h", false},
        {"engine/scene/Node.cpp", 1, "SDL.h", false},
        {"engine/base/Log.cpp", 1, "GLES2/gl2.h", false},
        {"engine/render/Texture.cpp", 1, "stb/stb_image.h", false},
        {"game/screens/MainScreen.cpp", 1, "unistd.h", false},
        {"apps/desktop/main.cpp", 1, "emscripten.h", false},
        {"bot/Monkey.cpp", 1, "gtest/gtest.h", false},
    };
    for (const Include& inc : wrong) EXPECT_FALSE(breach(inc).empty()) << inc.file << " -> " << inc.target;
    EXPECT_TRUE(breach({"bot/Monkey.cpp", 1, "game/shell/GameState.h", true}).empty());
    EXPECT_TRUE(breach({"overlayhost/OverlayHost.cpp", 1, "game/shell/HostProtocol.h", true}).empty());
    EXPECT_TRUE(breach({"engine/platform/Runner.cpp", 1, "engine/diagnostics/Script.h", true}).empty());
    EXPECT_TRUE(breach({"game/screens/MainScreen.cpp", 1, "algorithm", false}).empty());
    EXPECT_TRUE(breach({"game/screens/MainScreen.cpp", 1, "stdint.h", false}).empty());
    EXPECT_TRUE(breach({"engine/storage/StoreFiles.cpp", 1, "sys/file.h", false}).empty());
    EXPECT_TRUE(breach({"engine/render/ImageCodec.cpp", 1, "stb/stb_image.h", false}).empty());
}
