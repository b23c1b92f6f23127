// A small pool of persistent threads for the rasterizer: started once, woken
// for each batch of bands and put back to sleep, so no thread is created per
// frame. The calling thread always works too.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace vexor::raster::detail {

class WorkerPool {
 public:
  // The process's pool; its threads start when first needed.
  static WorkerPool& shared();
  ~WorkerPool();

  // Calls job(i) once for every i in [0, count) on up to `threads` threads,
  // the caller among them, and returns when every call has returned. Which
  // thread takes which i is left to the moment; jobs must not depend on it.
  // Runs asked for by several threads at once take turns.
  void run(int threads, int count, const std::function<void(int)>& job);

  // The same run split in two, so the caller can do other work meanwhile:
  // start hands the jobs to up to `threads` pool threads and returns at
  // once; finish has the caller take the jobs nobody has claimed yet and
  // returns when every call has returned. `job` must live until then.
  // Every start is followed by its finish on the same thread, which asks
  // for no other run in between (runs from other threads wait their turn).
  void start(int threads, int count, const std::function<void(int)>& job);
  void finish();

 private:
  void work(int id);
  void take_jobs();

  std::mutex run_mutex_;  // one run at a time, whichever thread asks
  std::unique_lock<std::mutex> turn_;  // held from start to finish
  std::mutex mutex_;
  std::condition_variable wake_, done_;
  std::vector<std::thread> threads_;
  uint64_t generation_ = 0;  // bumped for every run, so sleepers know a new one began
  int helpers_ = 0;          // pool threads taking part in the current run
  int finished_ = 0;         // of those, how many are done
  bool stopping_ = false;
  const std::function<void(int)>* job_ = nullptr;
  int count_ = 0;
  std::atomic<int> next_{0};
};

}  // namespace vexor::raster::detail
