// SHA-256 of a file through the layer's hashing calls (read in 1 MiB pieces, as the information
// dialog's worker reads), against `sha256sum` of the same file in the same run, warm cache.
//
//   platform_hash_bench [--dir DIR] [--mb N] [--rounds R]
//
// Writes DIR/vp-hash-bench.bin (N MiB, default 1024; DIR default the working directory), reads
// it once to warm the cache, then times R rounds (default 5) of each, in turns, checks that both
// give the same digest, and prints the medians, the spread and the ratio. The file is removed at
// the end.
#include <winapi.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using Clock = std::chrono::steady_clock;

namespace {

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

std::string layerDigest(const std::string& path) {
    int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0)
        return "";
    BCRYPT_ALG_HANDLE alg = nullptr;
    BCRYPT_HASH_HANDLE hash = nullptr;
    BCryptOpenAlgorithmProvider(&alg, BCRYPT_SHA256_ALGORITHM, nullptr, 0);
    BCryptCreateHash(alg, &hash, nullptr, 0, nullptr, 0, 0);
    std::vector<UCHAR> buf(1 << 20);
    ssize_t n;
    while ((n = read(fd, buf.data(), buf.size())) > 0)
        BCryptHashData(hash, buf.data(), (ULONG)n, 0);
    close(fd);
    UCHAR d[32];
    NTSTATUS s = BCryptFinishHash(hash, d, sizeof d, 0);
    BCryptDestroyHash(hash);
    BCryptCloseAlgorithmProvider(alg, 0);
    if (s != STATUS_SUCCESS || n < 0)
        return "";
    std::string hex;
    char b[3];
    for (UCHAR c : d) {
        snprintf(b, sizeof b, "%02x", c);
        hex += b;
    }
    return hex;
}

std::string sha256sum(const std::string& path) {
    std::string out;
    FILE* p = popen(("sha256sum '" + path + "'").c_str(), "r");
    if (!p)
        return out;
    char buf[256];
    while (fgets(buf, sizeof buf, p))
        out += buf;
    pclose(p);
    return out.substr(0, 64);
}

} // namespace

int main(int argc, char** argv) {
    std::string dir = ".";
    long mb = 1024;
    int rounds = 5;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!strcmp(argv[i], "--dir"))
            dir = argv[i + 1];
        else if (!strcmp(argv[i], "--mb"))
            mb = atol(argv[i + 1]);
        else if (!strcmp(argv[i], "--rounds"))
            rounds = atoi(argv[i + 1]);
    }
    if (mb <= 0 || rounds <= 0) {
        fprintf(stderr, "usage: platform_hash_bench [--dir DIR] [--mb N] [--rounds R]\n");
        return 2;
    }
    const std::string path = dir + "/vp-hash-bench.bin";
    {
        int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0) {
            perror(path.c_str());
            return 1;
        }
        std::vector<unsigned char> block(1 << 20);
        unsigned seed = 1;
        for (long i = 0; i < mb; ++i) {
            for (auto& b : block)
                b = (unsigned char)((seed = seed * 1103515245u + 12345u) >> 16);
            if (write(fd, block.data(), block.size()) != (ssize_t)block.size()) {
                perror("write");
                unlink(path.c_str());
                return 1;
            }
        }
        close(fd);
    }
    std::string want = sha256sum(path); // also warms the cache
    std::vector<double> layer, peer;
    bool same = true;
    for (int r = 0; r < rounds; ++r) {
        auto t0 = Clock::now();
        same = same && layerDigest(path) == want;
        auto t1 = Clock::now();
        same = same && sha256sum(path) == want;
        auto t2 = Clock::now();
        layer.push_back(std::chrono::duration<double>(t1 - t0).count());
        peer.push_back(std::chrono::duration<double>(t2 - t1).count());
    }
    unlink(path.c_str());
    auto spread = [](const std::vector<double>& v) {
        return *std::max_element(v.begin(), v.end()) - *std::min_element(v.begin(), v.end());
    };
    printf("SHA-256 of %ld MiB, warm cache, medians of %d\n", mb, rounds);
    printf("  layer (BCrypt over libcrypto)  %.3f s  (spread %.3f s)\n", median(layer),
           spread(layer));
    printf("  sha256sum                       %.3f s  (spread %.3f s)\n", median(peer),
           spread(peer));
    printf("  ratio layer / sha256sum         %.2f  (aim: at most 1.2)\n",
           median(layer) / median(peer));
    if (!same) {
        fprintf(stderr, "the digests differ\n");
        return 1;
    }
    return 0;
}
