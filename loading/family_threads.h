// Threads over the families of an orientation distribution: the grains of a
// step are solved at the same increment, each on its own records, so they
// may run at once. Compiled once for all programs.
#pragma once

#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// A pool that lives for a whole run, so that a step pays for waking its
// threads and not for making them. run(count, task) calls task(k) once for
// every k below count, on the pool's threads and the caller's, and returns
// when all calls have returned; which thread takes which k is not fixed, so a
// task writes only what belongs to its k. The first exception a task throws
// (a fatal stop that unwinds) is thrown again by run, after every call has
// ended.
class FamilyThreads {
public:
    // threads: the caller's and threads - 1 more (1: every task on the caller's).
    explicit FamilyThreads(int threads);
    ~FamilyThreads();
    FamilyThreads(const FamilyThreads&) = delete;
    FamilyThreads& operator=(const FamilyThreads&) = delete;

    // serial: every task on the caller's thread, in the order of k.
    template <class Task>
    void run(int count, const Task& task, bool serial = false)
    {
        if (serial || workers_.empty() || count <= 1) {
            for (int k = 0; k < count; k++) task(k);
            return;
        }
        run_shared(count, task);
    }

private:
    void run_shared(int count, const std::function<void(int)>& task);
    void work();
    void take_tasks();

    std::vector<std::thread> workers_;
    std::mutex mutex_;
    std::condition_variable wake_, done_;
    const std::function<void(int)>* task_ = nullptr;
    int count_ = 0, next_ = 0, running_ = 0;
    unsigned long round_ = 0;
    bool stop_ = false;
    std::exception_ptr failure_;
};
