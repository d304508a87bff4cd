#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tarvel::test {

// A throwaway certificate authority and a server certificate it signed for 127.0.0.1 and localhost, made with the
// openssl program the first time a test asks (one set per test process, in a temporary folder removed at exit).
// `otherCaFile` is an authority that signed nothing here: trusting it must not make the server trusted.
struct TestCertificates {
    std::filesystem::path caFile;      // the authority's certificate (PEM)
    std::filesystem::path caFolder;    // a folder holding only that certificate under its hash name, as OpenSSL looks
    std::filesystem::path otherCaFile; // an unrelated authority
    std::filesystem::path certFile;    // the server's certificate and key (PEM)
    std::filesystem::path keyFile;

    // Throws std::runtime_error when the files cannot be made.
    static const TestCertificates& shared();
};

// Sets (or, for nullptr, removes) environment variables for its life and puts the old values back after.
class ScopedEnvironment {
public:
    ScopedEnvironment() = default;
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;
    void set(const std::string& name, const char* value);

private:
    struct Saved {
        std::string name;
        bool had;
        std::string value;
    };
    std::vector<Saved> saved_;
};

// Clears the variables that name trusted authorities (CURL_CA_BUNDLE, SSL_CERT_FILE, SSL_CERT_DIR), so a test
// starts from the system's own trust whatever the machine sets.
void clearTrustVariables(ScopedEnvironment& env);

} // namespace tarvel::test
