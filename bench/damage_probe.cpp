// Times what a user waits for in a window, from the X server's side: the
// server's damage reports tell when something was drawn, the pixels of the
// list's place tell what. No polling loop adds its lag to the figure.
//
//   damage_probe start [options] -- PROGRAM [ARGUMENTS...]
//     Milliseconds from the program's start to the first drawing of its window
//     that shows the list's top row selected: in the list's top 80 pixel rows,
//     a run of at least --run pixels of the selection colour (a check box, a
//     focus ring or another list's selected row is far narrower).
//   damage_probe click [options] -- PROGRAM [ARGUMENTS...]
//     After that, --clicks XTest clicks on the point --click of the window (a
//     check box that changes the list's rows), two of them first untimed so
//     that the focus has left the list; for each, milliseconds from the click
//     to the drawing that changed the list's rows, and to the last drawing
//     that changed them before the window rested for 300 ms.
//
// Options: --title TEXT (part of the window's name), --list X,Y,W,H (the
// list's place in the window), --rgb RRGGBB (the selection colour, default
// 3584E4), --run N (default 300), --click X,Y, --clicks N (default 15),
// --timeout SECONDS (default 60). The program ends with the probe.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
};

struct Options {
    bool click = false;
    std::string title;
    Rect list;
    std::uint32_t rgb = 0x3584E4;
    int run = 300;
    int clickX = -1, clickY = -1;
    int clicks = 15;
    double timeout = 60;
    char** program = nullptr;
};

[[noreturn]] void Fail(const std::string& message) {
    std::fprintf(stderr, "damage_probe: %s\n", message.c_str());
    std::exit(1);
}

double NowMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

std::vector<int> Numbers(const char* text, std::size_t count) {
    std::vector<int> numbers;
    const char* at = text;
    while (numbers.size() < count) {
        char* end = nullptr;
        const long value = std::strtol(at, &end, 10);
        if (end == at) break;
        numbers.push_back(static_cast<int>(value));
        at = *end == ',' ? end + 1 : end;
        if (*end != ',') break;
    }
    if (numbers.size() != count || *at != '\0') Fail(std::string("expected ") + std::to_string(count) +
                                                      " numbers separated by commas, got " + text);
    return numbers;
}

Options ReadOptions(int argc, char** argv) {
    if (argc < 2) Fail("usage: damage_probe start|click [options] -- PROGRAM [ARGUMENTS...]");
    Options options;
    const std::string_view mode = argv[1];
    if (mode != "start" && mode != "click") Fail("the first argument is start or click");
    options.click = mode == "click";
    for (int i = 2; i < argc; ++i) {
        const std::string_view name = argv[i];
        if (name == "--") {
            if (i + 1 >= argc) Fail("no program after --");
            options.program = argv + i + 1;
            break;
        }
        if (i + 1 >= argc) Fail(std::string("no value after ") + argv[i]);
        const char* value = argv[++i];
        if (name == "--title") {
            options.title = value;
        } else if (name == "--list") {
            const std::vector<int> v = Numbers(value, 4);
            options.list = {v[0], v[1], v[2], v[3]};
        } else if (name == "--rgb") {
            options.rgb = static_cast<std::uint32_t>(std::strtoul(value, nullptr, 16));
        } else if (name == "--run") {
            options.run = Numbers(value, 1)[0];
        } else if (name == "--click") {
            const std::vector<int> v = Numbers(value, 2);
            options.clickX = v[0];
            options.clickY = v[1];
        } else if (name == "--clicks") {
            options.clicks = Numbers(value, 1)[0];
        } else if (name == "--timeout") {
            options.timeout = std::strtod(value, nullptr);
        } else {
            Fail(std::string("unknown option ") + argv[i - 1]);
        }
    }
    if (options.program == nullptr) Fail("no program given (after --)");
    if (options.title.empty()) Fail("--title is needed");
    if (options.list.width <= 0 || options.list.height <= 0) Fail("--list is needed");
    if (options.click && options.clickX < 0) Fail("click needs --click");
    return options;
}

// Errors of requests on a window that went away or is not viewable yet are
// expected: the request's answer is then empty.
int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

class Probe {
public:
    explicit Probe(const Options& options) : options_(options) {
        display_ = XOpenDisplay(nullptr);
        if (display_ == nullptr) Fail("cannot open the display");
        XSetErrorHandler(IgnoreErrors);
        int error = 0;
        if (!XDamageQueryExtension(display_, &damageEvent_, &error)) Fail("the X server has no DAMAGE");
        int major = 0, minor = 0;
        if (!XTestQueryExtension(display_, &error, &error, &major, &minor)) Fail("the X server has no XTEST");
        root_ = DefaultRootWindow(display_);
        // Damage on the root covers every window's drawing; new top-level
        // windows show up as they are created.
        XSelectInput(display_, root_, SubstructureNotifyMask);
        damage_ = XDamageCreate(display_, root_, XDamageReportNonEmpty);
        XSync(display_, False);
    }

    ~Probe() {
        if (child_ > 0) {
            kill(-child_, SIGTERM);
            waitpid(child_, nullptr, 0);
        }
        XCloseDisplay(display_);
    }

    // Starts the program in a process group of its own and returns when its
    // window first shows the selected top row: the milliseconds since the start.
    double Start() {
        const double start = NowMs();
        child_ = fork();
        if (child_ < 0) Fail("cannot start the program");
        if (child_ == 0) {
            setpgid(0, 0);
            // The program's own output would mix with the figures.
            const int nowhere = open("/dev/null", O_WRONLY);
            if (nowhere >= 0) {
                dup2(nowhere, STDOUT_FILENO);
                dup2(nowhere, STDERR_FILENO);
            }
            execvp(options_.program[0], options_.program);
            _exit(127);
        }
        setpgid(child_, child_);
        const double deadline = start + options_.timeout * 1e3;
        while (true) {
            const double drawn = WaitForDamage(deadline);
            if (drawn < 0) Fail("no window showing the selected top row in time");
            if (FindWindow() && TopRowSelected()) return drawn - start;
        }
    }

    // One timed click: milliseconds to the first and to the last drawing that
    // changed the list's rows.
    std::pair<double, double> Click() {
        int x = 0, y = 0;
        Window child = 0;
        XTranslateCoordinates(display_, window_, root_, options_.clickX, options_.clickY, &x, &y, &child);
        XTestFakeMotionEvent(display_, -1, x, y, 0);
        Rest(300);
        const std::uint64_t before = RowsPrint();
        const double start = NowMs();
        XTestFakeButtonEvent(display_, 1, True, 0);
        XTestFakeButtonEvent(display_, 1, False, 0);
        XFlush(display_);
        double first = -1, last = -1;
        std::uint64_t shown = before;
        const double deadline = start + options_.timeout * 1e3;
        while (true) {
            const double wait = last < 0 ? deadline : std::min(deadline, NowMs() + 300);
            const double drawn = WaitForDamage(wait);
            if (drawn < 0) break;
            const std::uint64_t now = RowsPrint();
            if (now != shown) {
                shown = now;
                last = drawn - start;
                if (first < 0) first = last;
            }
        }
        if (first < 0) Fail("a click did not change the list's rows");
        return {first, last};
    }

private:
    // Waits for the next damage report until deadline (ms): the time it came,
    // or -1 when none came.
    double WaitForDamage(double deadline) {
        while (true) {
            while (XPending(display_) > 0) {
                XEvent event;
                XNextEvent(display_, &event);
                if (event.type == CreateNotify) {
                    candidates_.push_back(event.xcreatewindow.window);
                } else if (event.type == damageEvent_ + XDamageNotify) {
                    const double drawn = NowMs();
                    XDamageSubtract(display_, damage_, None, None);
                    return drawn;
                }
            }
            if (child_ > 0 && waitpid(child_, nullptr, WNOHANG) == child_) {
                child_ = 0;
                Fail("the program ended");
            }
            const double left = deadline - NowMs();
            if (left <= 0) return -1;
            pollfd poller{ConnectionNumber(display_), POLLIN, 0};
            poll(&poller, 1, static_cast<int>(std::min(left, 100.0)) + 1);
        }
    }

    // Waits until no drawing came for quietMs.
    void Rest(double quietMs) {
        while (WaitForDamage(NowMs() + quietMs) >= 0) {
        }
    }

    bool FindWindow() {
        if (window_ != 0) return true;
        for (const Window candidate : candidates_) {
            char* name = nullptr;
            if (XFetchName(display_, candidate, &name) != 0 && name != nullptr) {
                const bool match = std::strstr(name, options_.title.c_str()) != nullptr;
                XFree(name);
                if (match) {
                    window_ = candidate;
                    return true;
                }
            }
        }
        return false;
    }

    // The pixels of a part of the window as 0xRRGGBB; empty when it cannot be read.
    std::vector<std::uint32_t> Pixels(Rect part, int& width) {
        std::vector<std::uint32_t> pixels;
        // Only what lies inside the window can be read.
        Window root = 0;
        int x = 0, y = 0;
        unsigned windowWidth = 0, windowHeight = 0, border = 0, depth = 0;
        if (XGetGeometry(display_, window_, &root, &x, &y, &windowWidth, &windowHeight, &border, &depth) == 0) {
            return pixels;
        }
        part.width = std::min(part.width, static_cast<int>(windowWidth) - part.x);
        part.height = std::min(part.height, static_cast<int>(windowHeight) - part.y);
        width = part.width;
        if (part.width <= 0 || part.height <= 0) return pixels;
        XImage* image = XGetImage(display_, window_, part.x, part.y, static_cast<unsigned>(part.width),
                                  static_cast<unsigned>(part.height), AllPlanes, ZPixmap);
        if (image == nullptr) return pixels;
        pixels.resize(static_cast<std::size_t>(part.width) * static_cast<std::size_t>(part.height));
        const bool direct = image->bits_per_pixel == 32 && image->byte_order == LSBFirst;
        for (int row = 0; row < part.height; ++row) {
            const char* line = image->data + static_cast<std::ptrdiff_t>(row) * image->bytes_per_line;
            for (int column = 0; column < part.width; ++column) {
                std::uint32_t pixel = 0;
                if (direct) {
                    std::memcpy(&pixel, line + 4 * column, 4);
                } else {
                    pixel = static_cast<std::uint32_t>(XGetPixel(image, column, row));
                }
                pixels[static_cast<std::size_t>(row * part.width + column)] = pixel & 0xFFFFFF;
            }
        }
        XDestroyImage(image);
        return pixels;
    }

    bool TopRowSelected() {
        Rect top = options_.list;
        top.height = std::min(top.height, 80);
        int width = 0;
        const std::vector<std::uint32_t> pixels = Pixels(top, width);
        if (pixels.empty()) return false;
        for (std::size_t row = 0; row * static_cast<std::size_t>(width) < pixels.size(); ++row) {
            int run = 0;
            for (int column = 0; column < width; ++column) {
                run = pixels[row * static_cast<std::size_t>(width) + static_cast<std::size_t>(column)] == options_.rgb
                          ? run + 1
                          : 0;
                if (run >= options_.run) return true;
            }
        }
        return false;
    }

    // A print of the list's rows below its header (FNV-1a of the pixels).
    std::uint64_t RowsPrint() {
        Rect rows = options_.list;
        constexpr int header = 30;
        rows.y += header;
        rows.height -= header;
        int width = 0;
        std::uint64_t print = 14695981039346656037ull;
        for (const std::uint32_t pixel : Pixels(rows, width)) {
            print = (print ^ pixel) * 1099511628211ull;
        }
        return print;
    }

    const Options& options_;
    Display* display_ = nullptr;
    Window root_ = 0;
    Window window_ = 0;
    Damage damage_ = 0;
    int damageEvent_ = 0;
    pid_t child_ = 0;
    std::vector<Window> candidates_;
};

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 != 0 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
    const Options options = ReadOptions(argc, argv);
    Probe probe(options);
    const double startup = probe.Start();
    if (!options.click) {
        std::printf("%.1f\n", startup);
        return 0;
    }
    std::printf("start-up %.1f ms\n", startup);
    probe.Click();  // the focus goes to the check box, the list's selection
    probe.Click();  // takes its unfocused look: not a refill's drawing
    std::vector<double> firsts, lasts;
    for (int i = 0; i < options.clicks; ++i) {
        const auto [first, last] = probe.Click();
        std::printf("click %d: rows changed after %.1f ms, last change %.1f ms\n", i + 1, first, last);
        std::fflush(stdout);
        firsts.push_back(first);
        lasts.push_back(last);
    }
    std::printf("median: first change %.1f ms, last change %.1f ms (%d clicks)\n", Median(firsts), Median(lasts),
                options.clicks);
    return 0;
}
