// A page starts no programs: the desktop code that would (the overlay host's opener, which the page
// replaces with the browser's own, and the bot's video preview) gets the usual "not supported".
#include <errno.h>
#include <spawn.h>

extern "C" int posix_spawnp(pid_t*, const char*, const posix_spawn_file_actions_t*, const posix_spawnattr_t*,
                            char* const[], char* const[]) {
    return ENOSYS;
}
