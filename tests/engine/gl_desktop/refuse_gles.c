/* Loaded with LD_PRELOAD into a windowed run: every GL ES context SDL asks for is refused, as on a
 * machine whose driver offers desktop GL only, so the window falls back to its desktop GL context.
 * Desktop requests go through to SDL unchanged. */
#define _GNU_SOURCE
#include <SDL.h>
#include <dlfcn.h>
#include <stdio.h>

SDL_GLContext SDL_GL_CreateContext(SDL_Window* window) {
    int profile = 0;
    SDL_GL_GetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, &profile);
    if (profile == SDL_GL_CONTEXT_PROFILE_ES) {
        fprintf(stderr, "refuse_gles: GL ES context refused\n");
        SDL_SetError("GL ES refused for this run");
        return NULL;
    }
    SDL_GLContext (*next)(SDL_Window*) = (SDL_GLContext(*)(SDL_Window*))dlsym(RTLD_NEXT, "SDL_GL_CreateContext");
    return next != NULL ? next(window) : NULL;
}
