#include "engine/platform/External.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>

namespace eng {

namespace {

std::vector<pid_t>& openerChildren() {
    static std::vector<pid_t> pids;
    return pids;
}

// Openers are not waited for (a browser may stay); the finished ones are reaped at the next open.
void reapOpeners() {
    auto& pids = openerChildren();
    for (size_t i = 0; i < pids.size();) {
        if (waitpid(pids[i], nullptr, WNOHANG) != 0) {
            pids.erase(pids.begin() + static_cast<long>(i));
        } else {
            ++i;
        }
    }
}

int spawn(const std::vector<std::string>& args, pid_t& pid) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    return posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
}

}  // namespace

int openLink(const std::string& url) {
    reapOpeners();
    pid_t pid = 0;
    // The address is the opener's only argument: no shell ever sees it.
    const int rc = spawn({"xdg-open", url}, pid);
    if (rc == 0) openerChildren().push_back(pid);
    return rc;
}

int runProgram(const std::vector<std::string>& argv) {
    if (argv.empty()) return -1;
    pid_t pid = 0;
    if (spawn(argv, pid) != 0) return -1;
    int status = 0;
    while (waitpid(pid, &status, 0) != pid) {
        if (errno != EINTR) return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
}

}  // namespace eng
