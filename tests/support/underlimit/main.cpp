// localservice-under-limit: a local service whose process may open at most DESCRIPTORS
// descriptors, its connections' silences and deadlines measured on a clock the test moves (the
// milliseconds in CLOCK, a file of eight bytes the test maps too). For the test of slow clients
// flooding the service: in a process of its own, the clients' descriptors are the test's and the
// service's are what its limit leaves it. It prints its ports and serves until SIGTERM.
//
// usage: localservice-under-limit DATA DESCRIPTORS CLOCK

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <iostream>

#include <pthread.h>

#include "LocalService.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: localservice-under-limit DATA DESCRIPTORS CLOCK\n";
        return 2;
    }
    const rlim_t descriptors = std::strtoul(argv[2], nullptr, 10);
    const rlimit limit{descriptors, descriptors};
    if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) {
        std::cerr << "localservice-under-limit: cannot set the descriptor limit\n";
        return 1;
    }
    const int clockFile = ::open(argv[3], O_RDONLY | O_CLOEXEC);
    void* mapped = clockFile < 0
                       ? MAP_FAILED
                       : ::mmap(nullptr, sizeof(std::int64_t), PROT_READ, MAP_SHARED, clockFile, 0);
    if (clockFile >= 0)
        ::close(clockFile);  // the mapping stays
    if (mapped == MAP_FAILED) {
        std::cerr << "localservice-under-limit: cannot read the clock\n";
        return 1;
    }
    auto* milliseconds = static_cast<std::int64_t*>(mapped);
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    try {
        localservice::LocalService::Options options;
        options.dataDirectory = argv[1];
        options.connectionClock = [milliseconds] {
            return std::chrono::steady_clock::time_point(
                std::chrono::milliseconds(std::atomic_ref<std::int64_t>(*milliseconds).load()));
        };
        localservice::LocalService service(options);
        service.start();
        std::cout << "ports " << service.port() << " " << service.verificationPort() << std::endl;
        int received = 0;
        sigwait(&stopSignals, &received);
        service.stop();
    } catch (const std::exception& error) {
        std::cerr << "localservice-under-limit: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
