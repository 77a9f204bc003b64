#include "platform/security/Digest.h"

#include <stdexcept>

#include <openssl/evp.h>

#include "platform/foundation/Hex.h"

namespace security {

namespace {

Bytes digest(const EVP_MD* kind, ByteView data) {
    Bytes out(EVP_MAX_MD_SIZE);
    unsigned int length = 0;
    // A one-shot digest only fails when the library cannot allocate or the algorithm is
    // missing from the provider: nothing a caller could recover from.
    if (EVP_Digest(data.data(), data.size(), out.data(), &length, kind, nullptr) != 1) {
        throw std::runtime_error("message digest unavailable");
    }
    out.resize(length);
    return out;
}

}  // namespace

Bytes Digest::md5(ByteView data) {
    return digest(EVP_md5(), data);
}
Bytes Digest::md5(std::string_view text) {
    return md5(bytesOf(text));
}
std::string Digest::md5Hex(ByteView data, HexCase letters) {
    return hex(md5(data), letters);
}
std::string Digest::md5Hex(std::string_view text, HexCase letters) {
    return hex(md5(text), letters);
}

Bytes Digest::sha256(ByteView data) {
    return digest(EVP_sha256(), data);
}
Bytes Digest::sha256(std::string_view text) {
    return sha256(bytesOf(text));
}
std::string Digest::sha256Hex(ByteView data, HexCase letters) {
    return hex(sha256(data), letters);
}
std::string Digest::sha256Hex(std::string_view text, HexCase letters) {
    return hex(sha256(text), letters);
}

std::string Digest::hex(ByteView data, HexCase letters) {
    return letters == HexCase::Upper ? foundation::hex::upper(data.data(), data.size())
                                     : foundation::hex::lower(data.data(), data.size());
}

}  // namespace security
