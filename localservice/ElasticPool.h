#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <list>
#include <mutex>
#include <thread>
#include <vector>

namespace localservice {

// Workers for requests: `minimum` wait at all times, and more start while every worker
// is busy, up to `maximum` (then requests queue). A worker above the minimum ends after
// a while without work. Workers are started by a thread of the pool's own, so that the
// thread handing requests on never waits for one to start.
class ElasticPool {
  public:
    ElasticPool(int minimum, int maximum);
    ~ElasticPool();
    ElasticPool(const ElasticPool&) = delete;
    ElasticPool& operator=(const ElasticPool&) = delete;

    void enqueue(std::function<void()> job);
    // Runs the jobs queued, then ends every worker.
    void shutdown();

  private:
    // Called with the lock held.
    bool moreNeeded() const;
    void startWhenNeeded();
    // Called with the lock held. Workers that ended are joined first (they hold nothing
    // any more but their return).
    void startWorker();
    void work();

    const int minimum_;
    const int maximum_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable needed_;
    std::deque<std::function<void()>> jobs_;
    std::list<std::thread> workers_;
    std::vector<std::thread::id> finished_;
    std::thread starter_;
    int idle_ = 0;
    int starting_ = 0;
    bool stopping_ = false;
};

}  // namespace localservice
