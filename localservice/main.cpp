// lirvane-localservice: the local world of the application (see --help).

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include "LocalService.h"
#include "WorldJoin.h"
#include "platform/foundation/Memory.h"
#include "platform/kits/DesktopEntry.h"

namespace {

// Printed to standard output for --help, and to standard error by usage(). The defaults it quotes
// are plain text: the 30 seconds of --wait repeat `patience` in main, and the 5 s more repeat
// WorldJoin::kAnswerSeconds, so a change there needs one here.
const char* kHelp = R"(usage: lirvane-localservice --data DIR [--port N] [--host ADDRESS]
                            [--verification-port N]
                            [--token-lifetime SECONDS] [--resources DIR] [--api-key KEY]
                            [--empty] [--applications DIR] [--routes]
       lirvane-localservice --data DIR --join [--wait SECONDS]

A local world for trying the Lirvane application and for its tests: one program that
answers every request the application makes (its service, token server, log hosts and
cloud storage) with their wire formats, keeping members, posts, comments, likes and
follows in one SQLite file and a photo folder. It is not the product's service.

  --data DIR               the world's folder (created when missing); several copies of
                           the application, each with its own --home, share one world
  --port N                 the port to listen on; 0 (the default) lets the system choose,
                           and the chosen port is printed
  --host ADDRESS           the address to listen on (default 127.0.0.1, loopback only)
  --verification-port N    the port of the phone verification host, a host of its own
                           (0, the default: the system chooses; printed before the other)
  --token-lifetime SECONDS how long a member's service token lasts (default 30 days)
  --resources DIR          the application's resources (its built-in filter list)
  --api-key KEY            the key the application sends with its keyed requests (its
                           setting service.apiKey); without it any non-empty key is taken
  --empty                  start an empty data folder empty; otherwise its first start
                           seeds a small world to try: members with posts, comments, likes
                           and follows, the official account and a shop
  --applications DIR       the desktop's applications folder, where the store page of the
                           app-install offer installs the promoted application (its
                           desktop entry); default $XDG_DATA_HOME/applications, else
                           ~/.local/share/applications; "none": the store installs nothing
  --routes                 print the endpoints served and exit
  --join                   do not serve: print the two addresses of the world that another
                           start runs in DIR (its service's, then its verification host's,
                           from DIR.run/world) once the service at both has answered as this
                           world, signing a fresh challenge with the world's secret; exit 1
                           and say why when none did within --wait SECONDS (default 30; an
                           answer asked for by then is given 5 s more at most)

Point the application at it with settings (config.json in its sandbox or the
environment): service.baseURL, tokenServer.baseURL, stamp.baseURL, storage.baseURL,
site.baseURL = the printed URL, verification.baseURL = the verification host's
URL, kvtUserLog.endpoint = URL/sandbox/app/update/, standIn.ownerKey = what
DIR/owner.key holds (made afresh at each start). The world answers only requests
that carry that key (the header X-Owner-Key), but for its site, help and terms
pages and for the pages a browser opens with a proof of their own (--routes says
which). The stand-in Twitter knows the application by the consumer key and secret
in LIRVANE_TWITTER_CONSUMERKEY and LIRVANE_TWITTER_CONSUMERSECRET (default
lirvane-local, lirvane-local-secret). scripts/run does all this for you.
)";

// Gives the exit status for a wrong command line, 2, for main to return; 1 is kept for a join or a
// service that failed.
int usage() {
    std::cerr << kHelp;
    return 2;
}

// The soft limit of open descriptors raised to the hard one: every connection waiting for its
// request holds one, and a thousand slow clients must not use up the 1,024 a session often
// starts with. The service keeps its connections below whatever limit it has (LocalService).
void raiseDescriptorLimit() {
    rlimit limit{};
    // With a soft limit of 1024 and a hard one of 4096 the soft one becomes 4096. A failure of
    // either call is passed over, and the program goes on with the limit it has.
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
}

}  // namespace

// Sets the defaults, lets the environment and then the arguments replace them, checks the result,
// and goes one of three ways: join a running world, list the routes, or serve until a stop signal.
// The exit status is 0 when that went well, 1 when it failed and 2 for a wrong command line.
int main(int argc, char** argv) {
    // As the program's, before any thread starts: a few heap arenas rather than one per
    // worker that ever allocated, each keeping what the decodes freed, and pictures in
    // mappings of their own, returned whole when freed.
    foundation::tuneAllocator();
    raiseDescriptorLimit();
    localservice::LocalService::Options options;
    options.resourceDirectory = LOCALSERVICE_RESOURCE_DIR;
    options.seedEmptyFolder = true;
    options.applicationsDirectory = kits::DesktopEntry::applicationsFolder();
    // The application's Twitter consumer, as the program's settings name it in the environment
    // (scripts/run sets both).
    for (auto [name, value] :
         {std::pair{"LIRVANE_TWITTER_CONSUMERKEY", &options.twitterConsumerKey},
          std::pair{"LIRVANE_TWITTER_CONSUMERSECRET", &options.twitterConsumerSecret}}) {
        // A variable set to nothing counts as not set, so the default in Options stays. The pairs
        // hold pointers into `options`, so the assignment lands there.
        if (const char* set = std::getenv(name); set && *set)
            *value = set;
    }
    bool listRoutes = false;
    bool join = false;
    double patience = 30;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Takes the argument after the current one and moves `i` onto it, so the loop's own step
        // passes both: at `--port 80` with i = 1 it returns argv[2] and leaves i = 2. The next
        // argument is taken whatever it looks like: `--data --empty` names a folder "--empty". An
        // option given twice keeps its last value.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::cerr << "lirvane-localservice: " << arg << " needs a value\n";
                std::exit(2);
            }
            return argv[++i];
        };
        if (arg == "--help" || arg == "-h") {
            std::cout << kHelp;
            return 0;
        } else if (arg == "--data") {
            options.dataDirectory = value();
        } else if (arg == "--port") {
            options.port = std::atoi(value().c_str());
        } else if (arg == "--verification-port") {
            options.verificationPort = std::atoi(value().c_str());
        } else if (arg == "--host") {
            options.host = value();
        } else if (arg == "--token-lifetime") {
            // Text that is no number reads as 0 here, which the check after the loop refuses.
            options.tokenLifetimeSeconds = std::atof(value().c_str());
        } else if (arg == "--resources") {
            options.resourceDirectory = value();
        } else if (arg == "--api-key") {
            options.apiKey = value();
        } else if (arg == "--empty") {
            options.seedEmptyFolder = false;
        } else if (arg == "--applications") {
            const std::string folder = value();
            // The word "none" becomes an empty path; a folder really called that can be given as
            // ./none.
            options.applicationsDirectory =
                folder == "none" ? std::filesystem::path() : std::filesystem::path(folder);
        } else if (arg == "--routes") {
            listRoutes = true;
        } else if (arg == "--join") {
            join = true;
        } else if (arg == "--wait") {
            patience = std::atof(value().c_str());
        } else {
            return usage();
        }
    }
    // Listing the routes needs no --data, as it makes a folder of its own below.
    if (options.dataDirectory.empty() && !listRoutes)
        return usage();
    // Checked once all arguments are read, so their order does not matter. Port 0 passes, being
    // the system's choice, but a lifetime of 0 does not.
    if (options.port < 0 || options.port > 65535 || options.verificationPort < 0 ||
        options.verificationPort > 65535 || options.tokenLifetimeSeconds <= 0)
        return usage();
    // Comes before the listing, so --join wins when both are given. That is why the folder is
    // checked again: --routes excused its absence above. A patience of 0 is allowed and still
    // looks at the address file once.
    if (join) {
        if (options.dataDirectory.empty() || patience < 0)
            return usage();
        std::string why;
        auto addresses = localservice::WorldJoin::join(options.dataDirectory, patience, &why);
        if (!addresses) {
            std::cerr << "lirvane-localservice: the local world in "
                      << options.dataDirectory.string() << " is not joined: " << why << "\n";
            return 1;
        }
        // Standard output carries just these two lines, the service's first, and the reason for a
        // failure goes to standard error, so a script can read the addresses by their order.
        std::cout << addresses->service << "\n" << addresses->verification << std::endl;
        return 0;
    }
    try {
        if (listRoutes) {
            // Replaces any --data given, which matters because the folder is removed below: the
            // member's own world must not be the one deleted. The process id keeps two listings
            // run at the same time apart.
            options.dataDirectory = std::filesystem::temp_directory_path() /
                                    ("lirvane-localservice-routes-" + std::to_string(getpid()));
            options.seedEmptyFolder = false;
            {
                // The inner block ends the service's life before its folder is removed. It is
                // never started, as the routes can be read without that.
                localservice::LocalService service(options);
                for (const auto& route : service.routes())
                    std::cout << route << "\n";
            }
            std::filesystem::remove_all(options.dataDirectory);
            return 0;
        }
        // The stop signals are blocked before any thread starts (threads inherit the mask)
        // and taken with sigwait, so one that comes at any moment after the line below, even
        // at once, stops the service; a flag checked before pause() could miss it.
        sigset_t stopSignals;
        sigemptyset(&stopSignals);
        sigaddset(&stopSignals, SIGINT);
        sigaddset(&stopSignals, SIGTERM);
        pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
        localservice::LocalService service(options);
        // Started before the addresses are printed, since with port 0 the system picks the port.
        service.start();
        std::cout << "lirvane-localservice: verification host on " << service.verificationBaseURL()
                  << std::endl;
        // This line comes last, so a reader that waits for it has the verification host's address
        // already; endl flushes each line at once, even into a pipe.
        std::cout << "lirvane-localservice: listening on " << service.baseURL() << std::endl;
        int received = 0;
        // The main thread sleeps here while the service runs. Which of the two signals came makes
        // no difference: both lead to stop() and status 0.
        sigwait(&stopSignals, &received);
        service.stop();
    } catch (const std::exception& error) {
        // The service, if it was made, has been destroyed by the time this runs, as leaving the
        // try block unwinds it.
        std::cerr << "lirvane-localservice: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
