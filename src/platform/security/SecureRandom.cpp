#include "platform/security/SecureRandom.h"

#include <sys/random.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace security {
namespace {

std::atomic<SecureRandom::Source> gSource{&::getrandom};

}  // namespace

SecureRandom::Source SecureRandom::replaceSourceForTesting(Source source) {
    return gSource.exchange(source ? source : &::getrandom);
}

bool SecureRandom::fill(std::span<std::uint8_t> bytes) {
    const Source source = gSource.load();
    std::size_t done = 0;
    while (done < bytes.size()) {
        // Large requests come back in parts, and a signal may cut one short.
        const ssize_t got = source(bytes.data() + done, bytes.size() - done, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            std::memset(bytes.data(), 0, bytes.size());
            return false;
        }
        done += std::size_t(got);
    }
    return true;
}

}  // namespace security
