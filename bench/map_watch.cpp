// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

// Times a program from its exec to its windows being mapped, as the X server sees it: an X
// client of its own watches the screen's top-level windows, then starts the program.
//
//   map_watch SETTLE_SECONDS PROGRAM [ARGUMENTS...]
//
// Prints "splash_us N" for the first small window mapped (under 400x200 pixels), "main_us N"
// for the first window at least 780 pixels wide, both counted from just before the exec, and,
// when SETTLE_SECONDS is above 0, "rss_kb N": the program's resident memory that long after
// its main window. Then it kills the program. Exit status 1 when the program ends or no main
// window comes within 30 s.
#include <xcb/xcb.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <thread>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

long residentKb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::atol(line.c_str() + 6);
        }
    }
    return -1;
}

long long microsSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: map_watch SETTLE_SECONDS PROGRAM [ARGUMENTS...]\n");
        return 2;
    }
    const double settle = std::atof(argv[1]);
    xcb_connection_t* x = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(x)) {
        std::fprintf(stderr, "map_watch: cannot connect to the X server\n");
        return 1;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(x, root, XCB_CW_EVENT_MASK, &mask);
    // A round trip: the server watches for us before the program starts.
    free(xcb_get_input_focus_reply(x, xcb_get_input_focus(x), nullptr));

    const Clock::time_point start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        execvp(argv[2], argv + 2);
        std::fprintf(stderr, "map_watch: cannot run %s: %s\n", argv[2], std::strerror(errno));
        _exit(127);
    }

    std::map<xcb_window_t, std::pair<int, int>> sizes;
    long long splashUs = -1;
    long long mainUs = -1;
    const Clock::time_point deadline = start + std::chrono::seconds(30);
    pollfd fd{xcb_get_file_descriptor(x), POLLIN, 0};
    while (mainUs < 0 && Clock::now() < deadline) {
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == child) {
            std::fprintf(stderr, "map_watch: %s ended before its main window\n", argv[2]);
            return 1;
        }
        xcb_generic_event_t* event = xcb_poll_for_event(x);
        if (!event) {
            poll(&fd, 1, 50);
            continue;
        }
        switch (event->response_type & 0x7f) {
        case XCB_CREATE_NOTIFY: {
            const auto* e = reinterpret_cast<xcb_create_notify_event_t*>(event);
            sizes[e->window] = {e->width, e->height};
            break;
        }
        case XCB_CONFIGURE_NOTIFY: {
            const auto* e = reinterpret_cast<xcb_configure_notify_event_t*>(event);
            sizes[e->window] = {e->width, e->height};
            break;
        }
        case XCB_MAP_NOTIFY: {
            const auto* e = reinterpret_cast<xcb_map_notify_event_t*>(event);
            const auto [width, height] = sizes[e->window];
            if (width >= 780 && mainUs < 0) {
                mainUs = microsSince(start);
            } else if (width < 400 && height < 200 && splashUs < 0) {
                splashUs = microsSince(start);
            }
            break;
        }
        default:
            break;
        }
        free(event);
    }
    int result = 0;
    if (mainUs < 0) {
        std::fprintf(stderr, "map_watch: no main window from %s within 30 s\n", argv[2]);
        result = 1;
    } else {
        std::printf("splash_us %lld\nmain_us %lld\n", splashUs, mainUs);
        if (settle > 0) {
            std::this_thread::sleep_for(std::chrono::duration<double>(settle));
            std::printf("rss_kb %ld\n", residentKb(child));
        }
    }
    std::fflush(stdout);
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    xcb_disconnect(x);
    return result;
}
