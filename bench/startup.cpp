// Start-up speed as a player sees it: the time from starting the game to its
// first presented title frame, beside the same for a minimal SDL window with
// an OpenGL 3.3 context that clears and presents once (this program run with
// --minimal-window), the two started in turns under the same X server.
// Prints the medians and their ratio; the goal is at most 2x. Run it under
// xvfb-run, from the build folder: bench/bench_startup [runs].
#include <SDL.h>
#include <epoxy/gl.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

// Last: Xlib defines macros (None, Bool, Status) that other headers use as names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The baseline: one window, one context, one clear, one present; then it waits to be ended.
int minimalWindow() {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_Window* window = SDL_CreateWindow("minimal", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280, 720,
                                          SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    if (window == nullptr) return 1;
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (context == nullptr) return 1;
    glClearColor(0.4f, 0.6f, 0.9f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    SDL_GL_SwapWindow(window);
    for (;;) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            if (e.type == SDL_QUIT) return 0;
        }
        SDL_Delay(10);
    }
}

pid_t spawn(const std::vector<std::string>& args, const fs::path& folder, const std::vector<std::string>& extraEnv) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    std::vector<std::string> a = args, env;
    for (char** e = environ; *e; ++e) env.push_back(*e);
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    std::vector<char*> argv, envp;
    for (std::string& s : a) argv.push_back(s.data());
    argv.push_back(nullptr);
    for (std::string& s : env) envp.push_back(s.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, a[0].c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// The process's mapped top-level window, found through _NET_WM_PID; 0 while there is none.
Window windowOf(Display* display, pid_t pid) {
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", True);
    if (pidAtom == 0) return 0;
    Window root = DefaultRootWindow(display), parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, root, &root, &parent, &children, &count)) return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && found == 0; ++i) {
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after,
                               &data) == Success &&
            data != nullptr && items == 1 && *reinterpret_cast<long*>(data) == pid) {
            XWindowAttributes attributes;
            if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable)
                found = children[i];
        }
        if (data) XFree(data);
    }
    if (children) XFree(children);
    return found;
}

// Something other than black shows at the window's centre row: a presented frame.
bool framePresented(Display* display, Window window) {
    XImage* image = XGetImage(display, window, 0, 300, 1280, 120, AllPlanes, ZPixmap);
    if (image == nullptr) return false;
    bool lit = false;
    for (int y = 0; y < image->height && !lit; y += 8) {
        for (int x = 0; x < image->width && !lit; x += 8) lit = (XGetPixel(image, x, y) & 0xFFFFFF) > 0x101010;
    }
    XDestroyImage(image);
    return lit;
}

// Milliseconds from the start to the first presented frame; -1 when none came within 60 s.
double timeToFirstFrame(Display* display, const std::vector<std::string>& args, const fs::path& folder,
                        const std::vector<std::string>& env) {
    const auto start = Clock::now();
    const pid_t pid = spawn(args, folder, env);
    if (pid <= 0) return -1;
    double result = -1;
    while (Clock::now() - start < std::chrono::seconds(60)) {
        const Window window = windowOf(display, pid);
        if (window != 0 && framePresented(display, window)) {
            result = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return result;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "--minimal-window") return minimalWindow();
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    // Windows come and go while they are looked at: an X error about a window
    // that has just gone only means it is not the one waited for.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "needs an X display: run it under xvfb-run\n");
        return 1;
    }
    // The game runs from a copy of its folder so that its state stays out of the build.
    const fs::path game = MIREVA_GAME_DIR;
    const fs::path folder = fs::temp_directory_path() / ("mireva-bench-startup-" + std::to_string(getpid()));
    fs::create_directories(folder / "savedata");
    fs::create_directories(folder / "run");
    fs::copy_file(game / "mireva", folder / "mireva");
    for (const auto& entry : fs::directory_iterator(game)) {
        if (entry.path().extension() == ".pck") fs::create_symlink(entry.path(), folder / entry.path().filename());
    }
    const std::vector<std::string> env = {"SDL_AUDIODRIVER=dummy", "XDG_RUNTIME_DIR=" + (folder / "run").string()};
    const std::string self = fs::canonical("/proc/self/exe").string();

    std::vector<double> games, minimal;
    for (int i = 0; i < runs; ++i) {
        minimal.push_back(timeToFirstFrame(display, {self, "--minimal-window"}, folder, env));
        games.push_back(timeToFirstFrame(display, {(folder / "mireva").string()}, folder, env));
    }
    XCloseDisplay(display);
    std::error_code ignored;
    fs::remove_all(folder, ignored);

    const double g = median(games), m = median(minimal);
    // The machine may be shared: what else ran shows in the load, read at the end.
    double load[1] = {0};
    std::printf("start-up to the first presented frame, medians of %d alternating runs", runs);
    if (getloadavg(load, 1) == 1) std::printf(" (load average %.2f)", load[0]);
    std::printf("\n");
    std::printf("  minimal SDL + OpenGL 3.3 window: %8.1f ms\n", m);
    std::printf("  mireva title:                    %8.1f ms\n", g);
    std::printf("  ratio: %.2f (goal: at most 2)\n", m > 0 ? g / m : -1.0);
    return g > 0 && m > 0 ? 0 : 1;
}
