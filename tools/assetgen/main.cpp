// The asset generator: writes every generated packaged file under the resource folder given as argument.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tools/assetgen/asset_jobs.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: qv_assetgen <resource-folder> [threads] [job-name-part]\n");
        return 2;
    }
    const std::string out = argv[1];
    unsigned threads = std::thread::hardware_concurrency();
    if (argc >= 3) threads = static_cast<unsigned>(std::stoul(argv[2]));
    // hardware_concurrency may return 0 when the count is unknown, so at least one worker is
    // forced; 16 becomes 8.
    threads = std::max(1u, std::min(threads, 8u));
    const auto t0 = std::chrono::steady_clock::now();
    std::vector<qv::assetgen::AssetJob> jobs = qv::assetgen::asset_jobs();
    // While tuning one song, regenerate only the jobs whose names hold the given text.
    if (argc >= 4) {
        const std::string part = argv[3];
        // Must finish before the workers start, as they read the list without a lock.
        std::erase_if(
            jobs, [&](const qv::assetgen::AssetJob& j) { return j.name.find(part) == std::string::npos; });
    }
    std::atomic<size_t> next{0};
    std::atomic<int> failures{0};
    std::vector<std::thread> pool;
    for (unsigned w = 0; w < threads; ++w) {
        pool.emplace_back([&] {
            // fetch_add hands each index to one worker only. Each worker stops on its first index
            // past the end, so 3 jobs on 2 threads leave the counter at 5.
            for (size_t j; (j = next.fetch_add(1)) < jobs.size();) {
                if (!jobs[j].run(out)) {
                    std::fprintf(stderr, "assetgen: %s failed\n", jobs[j].name.c_str());
                    // A failed job is counted and the worker goes on to the next.
                    ++failures;
                }
            }
        });
    }
    // The workers hold references to locals of main, and the failure count is final only after the
    // last join.
    for (std::thread& t : pool) t.join();
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::printf("assetgen: %zu jobs on %u threads in %.1f s\n", jobs.size(), threads, secs);
    return failures == 0 ? 0 : 1;
}
