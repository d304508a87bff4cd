/*
 * Makes a throwaway set of certificates by running openssl through the shell, and changes
 * environment variables for a limited time. shared() builds the set on its first call and keeps it
 * in a static holder whose destructor deletes the folder. ScopedEnvironment records each old value
 * before a change and undoes the changes in its destructor; clearTrustVariables() relies on that.
 */
#include "support/TestCertificates.h"

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace tarvel::test {

namespace fs = std::filesystem;

namespace {

// The command's own output is discarded, so a failure is reported by the command line alone.
void run(const std::string& command) {
    if (std::system((command + " >/dev/null 2>&1").c_str()) != 0)
        throw std::runtime_error("cannot make the test certificates: " + command);
}

// Gives an empty string when the command cannot be started or prints nothing; the exit status is
// not looked at, so callers check the text.
std::string output(const std::string& command) {
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buf[256];
        while (std::fgets(buf, sizeof buf, pipe))
            out += buf;
        ::pclose(pipe);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return out;
}

std::string quoted(const fs::path& p) {
    return "'" + p.string() + "'";
}

// An authority: a self-signed certificate that may sign others.
void makeAuthority(const fs::path& dir, const std::string& name) {
    // -nodes leaves the key unencrypted, so openssl never stops to ask for a passphrase.
    run("openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 -subj '/CN=" + name +
        "' -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign -keyout " +
        quoted(dir / (name + ".key")) + " -out " + quoted(dir / (name + ".pem")));
}

struct Made {
    TestCertificates certs;
    fs::path dir;
    ~Made() {
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing out of a destructor.
        if (!dir.empty()) fs::remove_all(dir, ec);
    }
};

} // namespace

const TestCertificates& TestCertificates::shared() {
    // If a step throws, the holder is destroyed along with its folder, and the next call starts
    // over.
    static const std::unique_ptr<Made> made = [] {
        auto m = std::make_unique<Made>();
        m->dir = fs::temp_directory_path() / ("tarvel-certs-" + std::to_string(::getpid()));
        // An earlier process with the same pid may have left its folder behind.
        fs::remove_all(m->dir);
        fs::create_directories(m->dir / "authorities");
        const fs::path& d = m->dir;
        makeAuthority(d, "ca");
        makeAuthority(d, "other-ca");
        // The temporary stream closes at the end of this statement, so the file is complete before
        // openssl reads it.
        std::ofstream(d / "server.ext") << "subjectAltName=IP:127.0.0.1,DNS:localhost\n"
                                           "basicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n";
        run("openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -subj /CN=127.0.0.1 -keyout " +
            quoted(d / "server.key") + " -out " + quoted(d / "server.csr"));
        run("openssl x509 -req -days 2 -in " + quoted(d / "server.csr") + " -CA " + quoted(d / "ca.pem") +
            " -CAkey " + quoted(d / "ca.key") + " -CAcreateserial -extfile " + quoted(d / "server.ext") + " -out " +
            quoted(d / "server.pem"));
        const std::string hash = output("openssl x509 -hash -noout -in " + quoted(d / "ca.pem"));
        if (hash.empty()) throw std::runtime_error("cannot hash the test authority");
        // OpenSSL looks an authority up in a folder by its subject hash plus a counter, starting
        // at ".0".
        fs::copy_file(d / "ca.pem", d / "authorities" / (hash + ".0"));
        m->certs = {d / "ca.pem", d / "authorities", d / "other-ca.pem", d / "server.pem", d / "server.key"};
        return m;
    }();
    return made->certs;
}

ScopedEnvironment::~ScopedEnvironment() {
    // Newest first: a variable set twice, from a to b to c, goes back to b and then to a.
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
        if (it->had)
            ::setenv(it->name.c_str(), it->value.c_str(), 1);
        else
            ::unsetenv(it->name.c_str());
    }
}

void ScopedEnvironment::set(const std::string& name, const char* value) {
    const char* old = std::getenv(name.c_str());
    // The old value is copied before the change, since setenv() may invalidate the pointer; the
    // flag tells an unset variable from an empty one.
    saved_.push_back({name, old != nullptr, old ? old : ""});
    if (value)
        ::setenv(name.c_str(), value, 1);
    else
        ::unsetenv(name.c_str());
}

void clearTrustVariables(ScopedEnvironment& env) {
    for (const char* name : {"CURL_CA_BUNDLE", "SSL_CERT_FILE", "SSL_CERT_DIR"})
        env.set(name, nullptr);
}

} // namespace tarvel::test
