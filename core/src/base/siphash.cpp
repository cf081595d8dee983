#include "base/siphash.h"

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/params.h>
#include <openssl/provider.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace agendo::util {
namespace {

// A hash that can't be computed leaves no sound value to return.
[[noreturn]] void fatal(const char* what)
{
    std::fprintf(stderr, "agendo: %s\n", what);
    std::abort();
}

// From a library context of our own with the default provider, so a system
// configuration that loads only other providers can't take SipHash away. Never
// freed: threads may still hash while static objects are destroyed.
EVP_MAC* siphash_mac()
{
    static EVP_MAC* const mac = [] {
        OSSL_LIB_CTX* library = OSSL_LIB_CTX_new();
        if (library == nullptr || OSSL_PROVIDER_load(library, "default") == nullptr) fatal("OpenSSL can't load its default provider");
        EVP_MAC* fetched = EVP_MAC_fetch(library, "SIPHASH", nullptr);
        if (fetched == nullptr) fatal("OpenSSL offers no SipHash");
        return fetched;
    }();
    return mac;
}

}  // namespace

std::uint64_t SipHash13::operator()(std::string_view message) const
{
    // A context per call: a few hundred nanoseconds, and nothing shared between threads.
    const std::unique_ptr<EVP_MAC_CTX, decltype(&EVP_MAC_CTX_free)> context(EVP_MAC_CTX_new(siphash_mac()), EVP_MAC_CTX_free);
    std::size_t size = 8;
    unsigned int compression_rounds = 1, finalization_rounds = 3;
    const OSSL_PARAM params[] = {
        OSSL_PARAM_construct_size_t(OSSL_MAC_PARAM_SIZE, &size),
        OSSL_PARAM_construct_uint(OSSL_MAC_PARAM_C_ROUNDS, &compression_rounds),
        OSSL_PARAM_construct_uint(OSSL_MAC_PARAM_D_ROUNDS, &finalization_rounds),
        OSSL_PARAM_construct_end(),
    };
    unsigned char digest[8];
    std::size_t digest_size = 0;
    const auto* bytes = reinterpret_cast<const unsigned char*>(message.data());
    if (context == nullptr || EVP_MAC_init(context.get(), key_.data(), key_.size(), params) != 1 ||
        EVP_MAC_update(context.get(), bytes, message.size()) != 1 ||
        EVP_MAC_final(context.get(), digest, &digest_size, sizeof digest) != 1 || digest_size != sizeof digest) {
        fatal("SipHash failed");
    }
    std::uint64_t value = 0;
    for (int i = 7; i >= 0; --i) value = (value << 8) | digest[i];
    return value;
}

}  // namespace agendo::util
