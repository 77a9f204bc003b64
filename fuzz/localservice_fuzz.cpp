// libFuzzer program: the local service's request decoders (multipart and form bodies,
// JSON inside fields) and its dispatch of whole requests.
//   build/<preset>/localservice/localservice_fuzz tests/fixtures/fuzz/localservice

#include <unistd.h>

#include "localservice_fuzz_entry.h"

namespace {
std::unique_ptr<localservice::LocalService> service;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    service = localservicefuzz::makeService(std::filesystem::temp_directory_path() /
                                            ("localservice-fuzz-" + std::to_string(getpid())));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return localservicefuzz::localserviceFuzzOneInput(*service, data, size);
}
