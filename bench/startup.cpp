// Start-up of the built program, headless, on a fresh sandbox and keychain folder, with
// no settings file and no network (every outside address refuses): from the process's
// start to the first drawn frame of the root scene, which the program reports. A first
// launch (everything made on the spot) and a later one (the same sandbox again). Budget, on 2
// pinned cores, quiet and beside a load of twice the cores: first frame within 75 ms and at
// most 22 MB resident then, in every start; from exec to the first frame at most 0.9 times a
// minimal program's time on a later launch and 1.0 times on a first.
//
// The minimal program (bench/minimal: SDL2, cairo and pango drawing one line of text into a
// window of SDL's dummy driver) is started beside ours, alternately, in the same run, so that
// the ratios hold whatever else the shared machine runs; its figures carry the minimal_
// prefix; exec_ratio is our median time over its, rss_ratio our largest resident set over its.
//
// Counters, each a mean over the runs with the slowest run beside it where a start must never
// be slower than the budget:
// - exec_to_frame_ms, worst_exec_to_frame_ms: what a person waits, from the program's start
//   (the spawn that execs it, which shares the benchmark's memory rather than copying its page
//   tables) to its first frame, read when the program's line about it arrives: the kernel's
//   loading of the program, the dynamic loader's work on its libraries and everything before
//   main count;
// - first_frame_ms, worst_first_frame_ms: the program's own figure, from its first static
//   initialiser, so without the loading (minimal_first_frame_ms the minimal program's: the
//   difference of the two splits exec_ratio into loading and the programs' own work);
// - rss_mb: the child's resident set at its first frame, the largest of the runs, as each
//   program reports it in its first-frame line (read from outside after the line arrives it
//   would count whatever ours already does after the frame: the work held for it, the loading
//   of the network library), and read_rss_mb that outside reading;
// - page_faults: the page faults it took, read when it reports its first frame (faults are
//   what makes a start slow on a machine short of memory);
// - cpu_ms: the processor time all its threads had used by then, which depends less than the
//   wall time on what else the machine runs;
// - peak_rss_mb: the child's maximum resident set over its whole run.
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <dirent.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

#include "BenchDevice.h"
#include "support/ChildProcess.h"
#include "support/StandInService.h"
#include "support/TestFixture.h"

namespace {

namespace fs = std::filesystem;

struct Run {
    double reportedMs = 0;
    double execToFrameMs = 0;
    double peakRssMb = 0;
    double rssMb = 0;      // as the program reports it
    double readRssMb = 0;  // as read after its line
    double pageFaults = 0;
    double cpuMs = 0;
};

// The resident set (MB) and the page faults so far (minor and major) of a running process.
void readMemory(pid_t pid, Run& run) {
    std::string base = "/proc/" + std::to_string(pid);
    if (FILE* status = std::fopen((base + "/status").c_str(), "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, status)) {
            long kb = 0;
            if (std::sscanf(line, "VmRSS: %ld kB", &kb) == 1)
                run.readRssMb = static_cast<double>(kb) / 1024.0;
        }
        std::fclose(status);
    }
    if (FILE* stat = std::fopen((base + "/stat").c_str(), "r")) {
        char text[2048];
        std::size_t length = std::fread(text, 1, sizeof text - 1, stat);
        text[length] = 0;
        std::fclose(stat);
        // Fields after the command name, which may hold spaces: state is field 3, minflt 10,
        // majflt 12.
        if (const char* rest = std::strrchr(text, ')')) {
            unsigned long minor = 0, major = 0;
            if (std::sscanf(rest + 2, "%*c %*d %*d %*d %*d %*d %*u %lu %*u %lu", &minor, &major) ==
                2)
                run.pageFaults = static_cast<double>(minor + major);
        }
    }
}

// The processor time (ms) every thread of a running process has had so far: the scheduler's
// own nanosecond count, where the process's tick-based times would round to 4-10 ms.
double cpuMilliseconds(pid_t pid) {
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR* folder = ::opendir(tasks.c_str());
    if (!folder)
        return 0;
    unsigned long long total = 0;
    while (const dirent* entry = ::readdir(folder)) {
        if (entry->d_name[0] == '.')
            continue;
        if (FILE* file = std::fopen((tasks + "/" + entry->d_name + "/schedstat").c_str(), "r")) {
            unsigned long long ran = 0;
            if (std::fscanf(file, "%llu", &ran) == 1)
                total += ran;
            std::fclose(file);
        }
    }
    ::closedir(folder);
    return static_cast<double>(total) / 1e6;
}

fs::path program() {
    return testsupport::buildOutput("lirvane");
}

fs::path minimalProgram() {
    return testsupport::buildOutput("bench/minimal/startup-minimal");
}

// What to start and the line by which it reports its first frame.
struct Launch {
    fs::path path;
    std::vector<std::string> arguments;
    std::vector<std::pair<std::string, std::string>> environment;
    // A sscanf format reading the milliseconds and the resident megabytes.
    const char* frameLine;
};

Launch ours(const fs::path& home, const fs::path& keychain) {
    auto changes = testsupport::offlineEnvironment();
    changes.emplace_back("LIRVANE_KEYCHAIN_DIR", keychain.string());
    return {program(),
            {"--home", home.string(), "--headless"},
            changes,
            "lirvane: first frame after %lf ms, %lf MB resident"};
}

Launch minimal() {
    return {minimalProgram(),
            {},
            {{"SDL_VIDEODRIVER", "dummy"}},
            "minimal: first frame after %lf ms, %lf MB resident"};
}

// The benchmark's environment with `changes` made and LIRVANE_HOME left out, as NAME=value
// texts.
std::vector<std::string> childEnvironment(
    const std::vector<std::pair<std::string, std::string>>& changes) {
    std::vector<std::string> entries;
    auto replaced = [&changes](std::string_view entry) {
        if (entry.starts_with("LIRVANE_HOME="))
            return true;
        for (const auto& [name, value] : changes)
            if (entry.size() > name.size() && entry.starts_with(name) && entry[name.size()] == '=')
                return true;
        return false;
    };
    for (char** entry = environ; *entry; ++entry)
        if (!replaced(*entry))
            entries.emplace_back(*entry);
    for (const auto& [name, value] : changes)
        entries.push_back(name + "=" + value);
    return entries;
}

// Starts a program, reads its output up to its first-frame line, stops it.
std::optional<Run> startOnce(const Launch& launch) {
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        return std::nullopt;
    std::vector<std::string> environment = childEnvironment(launch.environment);
    std::vector<char*> envp;
    for (auto& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string path = launch.path.string();
    std::vector<std::string> arguments = launch.arguments;
    std::vector<char*> argv{path.data()};
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    ::posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // The child inherits the spawning thread's cores: two while it is spawned.
    cpu_set_t ownCores;
    const bool pinned = ::sched_getaffinity(0, sizeof ownCores, &ownCores) == 0;
    benchdevice::useTwoCores();
    pid_t pid = -1;
    // posix_spawn execs from a child sharing this process's memory, as a launcher would start
    // the program, so no copy of the benchmark's page tables comes before the exec.
    const auto started = std::chrono::steady_clock::now();
    const int spawned =
        ::posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), envp.data());
    if (pinned)
        ::sched_setaffinity(0, sizeof ownCores, &ownCores);
    ::posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    if (spawned != 0) {
        ::close(pipeFds[0]);
        return std::nullopt;
    }
    FILE* output = ::fdopen(pipeFds[0], "r");
    std::optional<Run> run;
    char line[512];
    while (output && std::fgets(line, sizeof line, output)) {
        double ms = 0, residentMb = 0;
        if (std::sscanf(line, launch.frameLine, &ms, &residentMb) >= 1) {
            run = Run{};
            run->reportedMs = ms;
            run->execToFrameMs = std::chrono::duration<double, std::milli>(
                                     std::chrono::steady_clock::now() - started)
                                     .count();
            readMemory(pid, *run);
            run->cpuMs = cpuMilliseconds(pid);
            run->rssMb = residentMb > 0 ? residentMb : run->readRssMb;
            break;
        }
    }
    ::kill(pid, SIGTERM);
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    if (output)
        std::fclose(output);
    if (run)
        run->peakRssMb = static_cast<double>(usage.ru_maxrss) / 1024.0;
    return run;
}

struct Figures {
    double reported = 0, execToFrame = 0, peak = 0, rss = 0, readRss = 0, faults = 0, worst = 0;
    double cpu = 0;
    double worstExec = 0;
};

Figures summary(const std::vector<Run>& runs) {
    Figures figures;
    for (const auto& run : runs) {
        figures.reported += run.reportedMs;
        figures.execToFrame += run.execToFrameMs;
        figures.worst = std::max(figures.worst, run.reportedMs);
        figures.worstExec = std::max(figures.worstExec, run.execToFrameMs);
        figures.peak = std::max(figures.peak, run.peakRssMb);
        figures.rss = std::max(figures.rss, run.rssMb);
        figures.readRss = std::max(figures.readRss, run.readRssMb);
        figures.faults += run.pageFaults;
        figures.cpu += run.cpuMs;
    }
    double n = runs.empty() ? 1 : static_cast<double>(runs.size());
    figures.reported /= n;
    figures.execToFrame /= n;
    figures.faults /= n;
    figures.cpu /= n;
    return figures;
}

double medianExecToFrame(const std::vector<Run>& runs) {
    std::vector<double> times;
    for (const auto& run : runs)
        times.push_back(run.execToFrameMs);
    if (times.empty())
        return 0;
    std::sort(times.begin(), times.end());
    const std::size_t middle = times.size() / 2;
    return times.size() % 2 ? times[middle] : (times[middle - 1] + times[middle]) / 2;
}

void report(benchmark::State& state, const std::vector<Run>& runs,
            const std::vector<Run>& minimalRuns) {
    const Figures figures = summary(runs);
    state.counters["first_frame_ms"] = figures.reported;
    state.counters["worst_first_frame_ms"] = figures.worst;
    state.counters["exec_to_frame_ms"] = figures.execToFrame;
    state.counters["worst_exec_to_frame_ms"] = figures.worstExec;
    state.counters["peak_rss_mb"] = figures.peak;
    state.counters["rss_mb"] = figures.rss;
    state.counters["read_rss_mb"] = figures.readRss;
    state.counters["page_faults"] = figures.faults;
    state.counters["cpu_ms"] = figures.cpu;
    const Figures yardstick = summary(minimalRuns);
    state.counters["minimal_exec_to_frame_ms"] = yardstick.execToFrame;
    state.counters["minimal_first_frame_ms"] = yardstick.reported;
    state.counters["minimal_rss_mb"] = yardstick.rss;
    state.counters["minimal_page_faults"] = yardstick.faults;
    state.counters["minimal_cpu_ms"] = yardstick.cpu;
    // Medians: a start that the shared machine held up now and then moves a mean, not them.
    const double minimalMedian = medianExecToFrame(minimalRuns);
    if (minimalMedian > 0)
        state.counters["exec_ratio"] = medianExecToFrame(runs) / minimalMedian;
    if (yardstick.rss > 0)
        state.counters["rss_ratio"] = figures.rss / yardstick.rss;
}

// Starts the minimal program before or after ours, turn about, so that neither always
// follows the other onto a cache the other warmed.
bool startMinimal(std::vector<Run>& minimalRuns) {
    auto run = startOnce(minimal());
    if (!run)
        return false;
    minimalRuns.push_back(*run);
    return true;
}

void BM_FirstLaunch(benchmark::State& state) {
    if (!fs::exists(program()) || !fs::exists(minimalProgram())) {
        state.SkipWithError("build the lirvane and startup-minimal targets first");
        return;
    }
    std::vector<Run> runs, minimalRuns;
    bool minimalFirst = false;
    for (auto _ : state) {
        state.PauseTiming();
        auto root = testsupport::makeTemporaryFolder("lirvane-startup");
        minimalFirst = !minimalFirst;
        if (minimalFirst && !startMinimal(minimalRuns)) {
            state.SkipWithError("the minimal program reported no first frame");
            return;
        }
        state.ResumeTiming();
        auto run = startOnce(ours(root / "home", root / "keychain"));
        state.PauseTiming();
        fs::remove_all(root);
        if (!minimalFirst && !startMinimal(minimalRuns)) {
            state.SkipWithError("the minimal program reported no first frame");
            return;
        }
        state.ResumeTiming();
        if (!run) {
            state.SkipWithError("the program reported no first frame");
            return;
        }
        runs.push_back(*run);
    }
    report(state, runs, minimalRuns);
}

void BM_LaterLaunch(benchmark::State& state) {
    if (!fs::exists(program()) || !fs::exists(minimalProgram())) {
        state.SkipWithError("build the lirvane and startup-minimal targets first");
        return;
    }
    auto root = testsupport::makeTemporaryFolder("lirvane-startup");
    const Launch launch = ours(root / "home", root / "keychain");
    if (!startOnce(launch) || !startOnce(minimal())) {
        state.SkipWithError("a program reported no first frame");
        return;
    }
    std::vector<Run> runs, minimalRuns;
    bool minimalFirst = false;
    for (auto _ : state) {
        minimalFirst = !minimalFirst;
        if (minimalFirst && !startMinimal(minimalRuns)) {
            state.SkipWithError("the minimal program reported no first frame");
            break;
        }
        auto run = startOnce(launch);
        if (!run) {
            state.SkipWithError("the program reported no first frame");
            break;
        }
        runs.push_back(*run);
        if (!minimalFirst && !startMinimal(minimalRuns)) {
            state.SkipWithError("the minimal program reported no first frame");
            break;
        }
    }
    fs::remove_all(root);
    report(state, runs, minimalRuns);
}

BENCHMARK(BM_FirstLaunch)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_LaterLaunch)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
