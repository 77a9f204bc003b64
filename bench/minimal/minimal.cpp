// The yardstick of the start-up benchmark: about the least a program of our kind does before
// its first frame. It opens an SDL2 window, draws one line of text into the window's surface
// with cairo and pango, shows it, reports the time since its first static initialiser in the
// line the benchmark reads, and waits for SIGTERM or SIGINT.
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

#include <SDL.h>
#include <cairo.h>
#include <pango/pangocairo.h>

namespace {

const std::chrono::steady_clock::time_point gStarted = std::chrono::steady_clock::now();

}  // namespace

int main() {
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "minimal: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window =
        SDL_CreateWindow("minimal", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 640, 1136, 0);
    SDL_Surface* screen = window ? SDL_GetWindowSurface(window) : nullptr;
    if (!screen || SDL_LockSurface(screen) != 0) {
        std::fprintf(stderr, "minimal: %s\n", SDL_GetError());
        return 1;
    }
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        static_cast<unsigned char*>(screen->pixels), CAIRO_FORMAT_RGB24, screen->w, screen->h,
        screen->pitch);
    cairo_t* cairo = cairo_create(surface);
    cairo_set_source_rgb(cairo, 1, 1, 1);
    cairo_paint(cairo);
    PangoLayout* layout = pango_cairo_create_layout(cairo);
    PangoFontDescription* font = pango_font_description_from_string("Sans 17");
    pango_layout_set_font_description(layout, font);
    pango_layout_set_text(layout, "The first frame", -1);
    cairo_set_source_rgb(cairo, 0, 0, 0);
    cairo_move_to(cairo, 20, 40);
    pango_cairo_show_layout(cairo, layout);
    cairo_surface_flush(surface);
    SDL_UnlockSurface(screen);
    SDL_UpdateWindowSurface(window);
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - gStarted)
            .count();
    // The resident set as the status file's VmRSS counts it: resident pages.
    unsigned long size = 0, resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "re")) {
        if (std::fscanf(statm, "%lu %lu", &size, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    std::printf("minimal: first frame after %.1f ms, %.1f MB resident\n", ms,
                double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0));
    std::fflush(stdout);

    int signal = 0;
    sigwait(&stopSignals, &signal);
    pango_font_description_free(font);
    g_object_unref(layout);
    cairo_destroy(cairo);
    cairo_surface_destroy(surface);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
