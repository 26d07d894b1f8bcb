// Start-up to the first drawn frame: the game program run for one frame (headless, GL and the null
// renderer), from the process's start to its end, ten times each. Prints one figure a line:
//   startup_median_ms <renderer> <ms>
//   startup_max_ms <renderer> <ms>
// The run includes its own ending, so the figures are a little above the time to the first frame.
// Target: under 300 ms. The program is found next to this one's build folder (argument 1 overrides).
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

extern char** environ;

int main(int argc, char** argv) {
    std::string exe = argc > 1 ? argv[1] : std::string(argv[0]);
    if (argc <= 1) {
        const size_t slash = exe.rfind('/');
        exe = (slash == std::string::npos ? std::string(".") : exe.substr(0, slash)) + "/../pan-and-plate";
    }
    const std::string data = "/tmp/pp-startup-bench";
    for (const char* renderer : {"null", "gl"}) {
        std::vector<double> ms;
        for (int i = 0; i < 10; ++i) {
            std::vector<std::string> args = {exe,         "--headless", "--renderer", renderer,
                                             "--seconds", "0.0167",     "--data",     data};
            std::vector<char*> av;
            for (std::string& a : args) av.push_back(a.data());
            av.push_back(nullptr);
            posix_spawn_file_actions_t quiet;
            posix_spawn_file_actions_init(&quiet);
            posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", 0x1 /*O_WRONLY*/, 0);
            const auto t0 = std::chrono::steady_clock::now();
            pid_t pid = 0;
            if (posix_spawn(&pid, exe.c_str(), &quiet, nullptr, av.data(), environ) != 0) {
                std::fprintf(stderr, "startup: cannot run %s\n", exe.c_str());
                return 1;
            }
            int ws = 0;
            waitpid(pid, &ws, 0);
            posix_spawn_file_actions_destroy(&quiet);
            if (!WIFEXITED(ws) || WEXITSTATUS(ws) != 0) {
                std::fprintf(stderr, "startup: %s failed\n", exe.c_str());
                return 1;
            }
            ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        }
        std::sort(ms.begin(), ms.end());
        std::printf("startup_median_ms %s %.1f\n", renderer, ms[ms.size() / 2]);
        std::printf("startup_max_ms %s %.1f\n", renderer, ms.back());
    }
    return 0;
}
