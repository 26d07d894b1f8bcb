// Frames drawn and CPU spent per second of play in a real window at the refresh rates screens have:
// the game runs under the preload library bench/pace (libswap_pace.so), whose swap returns at the
// next tick of a 60, 90, 120 or 144 Hz refresh, or at once (no vsync), for two screens: the idle
// main menu (--start 1) and the frying station while the autoplay bot cooks (--start 6 --autoplay).
// Each run counts swaps and the game process's CPU time (every thread: the rasterizer's too) over a
// stretch of wall time once its screen is up and settled (the trace, written at the run's end, must
// show it was). The runs of
// one round go one after the other, rates alternating, so a busy machine disturbs them alike;
// figures are the medians over the rounds. One line per screen and rate:
//   screen=NAME refresh=RATE drawn_per_s=D cpu_s_per_s=C cpu_vs_60Hz=R
// R is C over the same screen's C at 60 Hz. Target: drawn_per_s 60 at every rate, R at most 1.1.
// Needs a display (xvfb-run -a); without one it says so and ends with status 0.
//   bench_pacing [--full] [--rounds N] [--seconds S] [--window WxH] [--game PATH]
// Default: one round of 2 s a run (CI's smoke run); --full: 3 rounds of 8 s.
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct ScreenRun {
    const char* name;
    std::vector<std::string> args;
    const char* scene;  // the trace's scene line that says the screen is up
};

struct Rate {
    const char* name;
    int hz;  // 0: no vsync
};

const Rate kRates[] = {{"60Hz", 60}, {"90Hz", 90}, {"120Hz", 120}, {"144Hz", 144}, {"no_vsync", 0}};

double now() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

void sleepFor(double seconds) {
    timespec ts{};
    ts.tv_sec = static_cast<time_t>(seconds);
    ts.tv_nsec = static_cast<long>((seconds - static_cast<double>(ts.tv_sec)) * 1e9);
    while (nanosleep(&ts, &ts) != 0) {
    }
}

// User and system CPU seconds of process `pid`, all its threads; negative once it is gone.
double cpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(in, line)) return -1;
    const size_t close = line.rfind(')');  // the command name may hold spaces
    if (close == std::string::npos) return -1;
    std::istringstream fields(line.substr(close + 2));
    std::string f;
    unsigned long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> f; ++i) {
        if (i == 14) utime = std::strtoull(f.c_str(), nullptr, 10);
        if (i == 15) stime = std::strtoull(f.c_str(), nullptr, 10);
    }
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

constexpr double kMeasureFrom = 5.0;  // both screens are up 4.02 s into a run of seed 4

// The game time at which the trace's first line holding `scene` was written; -1 when none is.
double sceneTime(const std::string& path, const std::string& scene) {
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.find(scene) == std::string::npos || line.find("\"ev\":\"scene\"") == std::string::npos) continue;
        const size_t t = line.find("\"t\":");
        return t == std::string::npos ? -1 : std::atof(line.c_str() + t + 4);
    }
    return -1;
}

struct Figures {
    double drawnPerSecond = -1;
    double cpuPerSecond = -1;
};

Figures runOnce(const std::string& game, const std::string& lib, const std::string& window, const ScreenRun& screen,
                const Rate& rate, double seconds, const std::filesystem::path& dir) {
    Figures out;
    const std::string trace = (dir / "trace.jsonl").string();
    const std::string counterPath = (dir / "swaps").string();
    const std::string data = (dir / "data").string();
    std::filesystem::remove(trace);
    std::filesystem::remove_all(data);
    std::filesystem::create_directories(data);
    const int fd = open(counterPath.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || ftruncate(fd, sizeof(uint64_t)) != 0) return out;
    void* map = mmap(nullptr, sizeof(uint64_t), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    close(fd);
    if (map == MAP_FAILED) return out;
    auto* swaps = static_cast<std::atomic<uint64_t>*>(map);

    // The game's clock follows the wall clock while it keeps up: the screen is measured from
    // kMeasureFrom seconds after the first picture, and the run ends itself a second after the
    // stretch, writing its trace, which then shows whether the screen was up in time.
    const double end = kMeasureFrom + seconds + 1;
    std::vector<std::string> args = {game,      "--seed", "4",         "--window",         window, "--data", data,
                                     "--trace", trace,    "--seconds", std::to_string(end)};
    args.insert(args.end(), screen.args.begin(), screen.args.end());
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("LD_PRELOAD", lib.c_str(), 1);
        setenv("PP_SWAP_HZ", std::to_string(rate.hz).c_str(), 1);
        setenv("PP_SWAP_COUNTER", counterPath.c_str(), 1);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(game.c_str(), argv.data());
        _exit(127);
    }
    if (pid < 0) return out;
    double giveUp = now() + 60;
    while (swaps->load() == 0 && now() < giveUp && waitpid(pid, nullptr, WNOHANG) == 0) sleepFor(0.005);
    const double first = now();
    sleepFor(kMeasureFrom);
    const double t0 = now(), c0 = cpuSeconds(pid);
    const uint64_t s0 = swaps->load();
    sleepFor(seconds);
    const double t1 = now(), c1 = cpuSeconds(pid);
    const uint64_t s1 = swaps->load();
    giveUp = now() + 30;
    int status = 0;
    bool ended = false;
    while (!(ended = waitpid(pid, &status, WNOHANG) == pid) && now() < giveUp) sleepFor(0.05);
    if (!ended) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    const double upBy = sceneTime(trace, screen.scene);
    if (ended && c0 >= 0 && c1 >= 0 && upBy >= 0 && upBy <= t0 - first - 0.5) {
        out.drawnPerSecond = static_cast<double>(s1 - s0) / (t1 - t0);
        out.cpuPerSecond = (c1 - c0) / (t1 - t0);
    }
    munmap(map, sizeof(uint64_t));
    return out;
}

double median(std::vector<double> v) {
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = 1;
    double seconds = 2;
    std::string window = "480x800";
    std::string game = PP_GAME_PATH;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool more = i + 1 < argc;
        if (a == "--full") {
            rounds = 3;
            seconds = 8;
        } else if (a == "--rounds" && more) {
            rounds = std::max(1, std::atoi(argv[++i]));
        } else if (a == "--seconds" && more) {
            seconds = std::max(0.5, std::atof(argv[++i]));
        } else if (a == "--window" && more) {
            window = argv[++i];
        } else if (a == "--game" && more) {
            game = argv[++i];
        } else {
            std::fprintf(stderr,
                         "usage: bench_pacing [--full] [--rounds N] [--seconds S] [--window WxH] [--game PATH]\n");
            return 2;
        }
    }
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        std::printf("no display: run it under xvfb-run -a\n");
        return 0;
    }
    const ScreenRun screens[] = {
        {"menu", {"--start", "1"}, "\"name\":\"MainScreen\""},
        {"frying", {"--start", "6", "--autoplay"}, "\"name\":\"FryRecipeView\""},
    };
    char tmpl[] = "/tmp/bench_pacing.XXXXXX";
    if (!mkdtemp(tmpl)) return 1;
    const std::filesystem::path dir = tmpl;

    std::map<std::string, std::vector<double>> drawn, cpu;
    bool failed = false;
    for (int r = 0; r < rounds; ++r) {
        for (const ScreenRun& s : screens) {
            for (const Rate& rate : kRates) {
                const Figures f = runOnce(game, PP_SWAP_PACE_LIB, window, s, rate, seconds, dir);
                const std::string key = std::string(s.name) + " " + rate.name;
                if (f.cpuPerSecond < 0) {
                    std::fprintf(stderr,
                                 "bench_pacing: %s at %s: the screen was not up in time, or the run did not end\n",
                                 s.name, rate.name);
                    failed = true;
                    continue;
                }
                drawn[key].push_back(f.drawnPerSecond);
                cpu[key].push_back(f.cpuPerSecond);
            }
        }
    }
    std::filesystem::remove_all(dir);
    for (const ScreenRun& s : screens) {
        const double base = median(cpu[std::string(s.name) + " 60Hz"]);
        for (const Rate& rate : kRates) {
            const std::string key = std::string(s.name) + " " + rate.name;
            if (cpu[key].empty()) continue;
            const double c = median(cpu[key]);
            std::printf("screen=%s refresh=%s drawn_per_s=%.1f cpu_s_per_s=%.3f cpu_vs_60Hz=%.2f\n", s.name, rate.name,
                        median(drawn[key]), c, base > 0 ? c / base : 0.0);
        }
    }
    return failed ? 1 : 0;
}
