/*
 * Times digests, encryption to Base64, a Base64 round trip, and single keychain writes and reads.
 * The first four run over repeatable bytes built before the timed loop and report throughput by
 * input size. The two keychain benchmarks each build their own filled store in a temporary folder,
 * and end early when that folder cannot be made.
 */
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include <benchmark/benchmark.h>

#include "platform/security/AES128.h"
#include "platform/security/Base64.h"
#include "platform/security/Digest.h"
#include "platform/security/Keychain.h"

namespace {

using security::Bytes;

Bytes sample(std::size_t size) {
    Bytes bytes(size);
    // Cut to its low 8 bits: index 8 gives 255 and index 9 gives 286, stored as 30. As 31 is odd,
    // all 256 byte values occur before the pattern repeats.
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = std::uint8_t(i * 31 + 7);
    return bytes;
}

void BM_MD5(benchmark::State& state) {
    auto data = sample(std::size_t(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(security::Digest::md5Hex(data));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_MD5)->Arg(64)->Arg(1 << 20);

void BM_SHA256(benchmark::State& state) {
    auto data = sample(std::size_t(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(security::Digest::sha256Hex(data));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SHA256)->Arg(10)->Arg(1 << 20);

void BM_AES128EncryptToBase64(benchmark::State& state) {
    auto data = sample(std::size_t(state.range(0)));
    for (auto _ : state) {
        // The key literal is 16 characters long, the key size of AES-128. Throughput below counts
        // the plain bytes, not the longer Base64 text.
        benchmark::DoNotOptimize(security::AES128::encryptToBase64(data, "emergencytoken16"));
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AES128EncryptToBase64)->Arg(64)->Arg(4096);

void BM_Base64RoundTrip(benchmark::State& state) {
    auto data = sample(std::size_t(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(security::Base64::decode(security::Base64::encode(data)));
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Base64RoundTrip)->Arg(4096);

// A keychain in a temporary folder holding the 26 items of an account, removed afterwards.
struct AccountKeychain {
    // mkdtemp overwrites the six X characters in place, so this string must stay writable and end
    // in them until the constructor has run.
    std::string folder = (std::filesystem::temp_directory_path() / "lirvane-bench-XXXXXX").string();
    // Empty when no folder could be made; the destructor and both benchmarks test this before
    // going on.
    std::optional<security::Keychain> keychain;

    explicit AccountKeychain(benchmark::State& state) {
        if (!::mkdtemp(folder.data())) {
            state.SkipWithError("no temporary folder");
            return;
        }
        keychain.emplace(folder);
        for (int i = 0; i < 26; ++i) {
            keychain->setString("value " + std::to_string(i), "key" + std::to_string(i), "Lirvane");
        }
    }
    ~AccountKeychain() {
        if (keychain)
            std::filesystem::remove_all(folder);
    }
};

// One account save writes its keychain values one by one; each write rewrites the sealed
// store of all items.
void BM_KeychainWriteAmongAccountItems(benchmark::State& state) {
    AccountKeychain account(state);
    if (!account.keychain)
        return;
    auto& keychain = *account.keychain;
    int n = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            keychain.setString(std::to_string(n), "key" + std::to_string(n % 26), "Lirvane"));
        ++n;
    }
}
BENCHMARK(BM_KeychainWriteAmongAccountItems)->Unit(benchmark::kMillisecond);

void BM_KeychainRead(benchmark::State& state) {
    AccountKeychain account(state);
    if (!account.keychain)
        return;
    auto& keychain = *account.keychain;
    for (auto _ : state)
        benchmark::DoNotOptimize(keychain.stringForAccount("key7", "Lirvane"));
}
BENCHMARK(BM_KeychainRead)->Unit(benchmark::kMicrosecond);

}  // namespace
