/*
 * Spreads calls of `work` over at most one thread per core. Indexes come from a shared atomic
 * counter, and the calling thread works as one of the threads.
 */
#include "users/AllCores.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace users {

void forEachOnAllCores(std::size_t count, const std::function<void(std::size_t)>& work) {
    // `hardware_concurrency` may report 0, so at least one thread is used; no more threads than
    // items. Example: count 3 on 8 cores gives 3 threads, two new ones plus the caller.
    const std::size_t threads =
        std::min<std::size_t>(count, std::max(1u, std::thread::hardware_concurrency()));
    std::atomic<std::size_t> next{0};
    const auto worker = [&] {
        // `next++` is atomic, so each index below `count` is taken by exactly one thread. With
        // count 0, the caller's single pass ends at once.
        for (std::size_t i = next++; i < count; i = next++)
            work(i);
    };
    std::vector<std::thread> pool;
    for (std::size_t t = 1; t < threads; ++t)
        pool.emplace_back(worker);
    worker();
    for (std::thread& thread : pool)
        thread.join();
}

} // namespace users
