/*
 * Runs a batch of indexed jobs on persistent pool threads plus the calling thread, and holds the
 * process-wide raster thread count. start publishes the job, the count and the helper count under
 * mutex_, bumps generation_ and wakes the sleepers; the helpers and then finish claim indices from
 * the shared atomic next_ until count_ is reached. finish waits until every helper has reported
 * done, then releases the run turn taken in start.
 */
#include "platform/raster/worker_pool.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <string>

#include "platform/raster/raster.h"

namespace vexor::raster::detail {

WorkerPool& WorkerPool::shared() {
  static WorkerPool pool;
  return pool;
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  // Waking threads see stopping_ and return, so each can be joined.
  for (std::thread& t : threads_) t.join();
}

void WorkerPool::take_jobs() {
  for (int i = next_.fetch_add(1, std::memory_order_relaxed); i < count_;
       i = next_.fetch_add(1, std::memory_order_relaxed))
    (*job_)(i);
}

void WorkerPool::work(int id) {
  uint64_t seen = 0;
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return stopping_ || generation_ != seen; });
    if (stopping_) return;
    seen = generation_;
    if (id >= helpers_) continue;  // this run asked for fewer threads
    lock.unlock();
    take_jobs();
    lock.lock();
    // The last helper to finish wakes finish, which waits on done_.
    if (++finished_ == helpers_) done_.notify_one();
  }
}

void WorkerPool::run(int threads, int count, const std::function<void(int)>& job) {
  // With one thread or at most one job, the jobs run inline and the pool is never touched.
  if (std::min(threads, count) <= 1) {
    for (int i = 0; i < count; ++i) job(i);
    return;
  }
  // One fewer helper is asked for because the caller also takes jobs in finish.
  start(std::min(threads, count) - 1, count, job);
  finish();
}

void WorkerPool::start(int threads, int count, const std::function<void(int)>& job) {
  std::unique_lock turn(run_mutex_);
  const int helpers = std::max(0, std::min(threads, count));
  {
    std::lock_guard lock(mutex_);
    while (static_cast<int>(threads_.size()) < helpers) {
      const int id = static_cast<int>(threads_.size());
      threads_.emplace_back([this, id] { work(id); });
    }
    job_ = &job;
    count_ = count;
    next_.store(0, std::memory_order_relaxed);
    helpers_ = helpers;
    finished_ = 0;
    ++generation_;
  }
  // Moving the lock into turn_ keeps run_mutex_ held after start returns, until finish unlocks it.
  turn_ = std::move(turn);
  if (helpers > 0) wake_.notify_all();
}

void WorkerPool::finish() {
  take_jobs();
  std::unique_lock lock(mutex_);
  done_.wait(lock, [&] { return finished_ == helpers_; });
  job_ = nullptr;
  lock.unlock();
  turn_.unlock();
}

}  // namespace vexor::raster::detail

namespace vexor::raster {
namespace {

int default_threads() {
  int n = static_cast<int>(std::thread::hardware_concurrency());
  if (const char* v = std::getenv("VEXOR_RASTER_THREADS")) {
    char* end = nullptr;
    const long asked = std::strtol(v, &end, 10);
    // The environment value counts only when it is a whole positive decimal number; it is capped
    // at kMaxRasterThreads.
    if (end != v && *end == 0 && asked > 0) n = static_cast<int>(std::min<long>(asked, kMaxRasterThreads));
  }
  return std::clamp(n, 1, kMaxRasterThreads);
}

std::atomic<int>& thread_setting() {
  static std::atomic<int> threads{default_threads()};
  return threads;
}

}  // namespace

int raster_threads() { return thread_setting().load(std::memory_order_relaxed); }

void set_raster_threads(int threads) {
  thread_setting().store(threads <= 0 ? default_threads() : std::min(threads, kMaxRasterThreads),
                         std::memory_order_relaxed);
}

}  // namespace vexor::raster
