/*
 * Runs queued jobs on a varying number of threads, with the queue and counters shared under one
 * mutex. Queuing a job signals a worker, and also the starter thread when the waiting and starting
 * workers are fewer than the jobs. Workers release the lock while a job runs.
 */
#include "ElasticPool.h"

#include <algorithm>
#include <chrono>

namespace localservice {

ElasticPool::ElasticPool(int minimum, int maximum) : minimum_(minimum), maximum_(maximum) {
    {
        std::lock_guard lock(mutex_);
        for (int i = 0; i < minimum_; ++i)
            startWorker();
    }
    starter_ = std::thread([this] { startWhenNeeded(); });
}

ElasticPool::~ElasticPool() {
    shutdown();
}

void ElasticPool::enqueue(std::function<void()> job) {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
    if (moreNeeded())
        needed_.notify_one();
    wake_.notify_one();
}

void ElasticPool::shutdown() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        wake_.notify_all();
        needed_.notify_all();
    }
    // Once the starter has ended, no worker can join the list after the swap. The joins run
    // unlocked because workers need the lock to drain the queue.
    if (starter_.joinable())
        starter_.join();
    std::list<std::thread> workers;
    {
        std::lock_guard lock(mutex_);
        workers.swap(workers_);
    }
    for (auto& worker : workers)
        worker.join();
}

bool ElasticPool::moreNeeded() const {
    // With one idle worker and two jobs, 1 + 0 < 2 asks for another; once that one is starting, 1
    // + 1 < 2 fails.
    return idle_ + starting_ < static_cast<int>(jobs_.size()) &&
           static_cast<int>(workers_.size() - finished_.size()) < maximum_;
}

void ElasticPool::startWhenNeeded() {
    std::unique_lock lock(mutex_);
    for (;;) {
        needed_.wait(lock, [this] { return stopping_ || moreNeeded(); });
        if (stopping_)
            return;
        startWorker();
    }
}

void ElasticPool::startWorker() {
    for (auto it = workers_.begin(); it != workers_.end();) {
        auto done = std::find(finished_.begin(), finished_.end(), it->get_id());
        if (done == finished_.end()) {
            ++it;
            continue;
        }
        finished_.erase(done);
        // Cannot deadlock under the lock: a worker lists its id in the same hold in which it
        // returns.
        it->join();
        it = workers_.erase(it);
    }
    ++starting_;
    workers_.emplace_back([this] { work(); });
}

void ElasticPool::work() {
    std::unique_lock lock(mutex_);
    --starting_;
    for (;;) {
        ++idle_;
        bool woke = wake_.wait_for(lock, std::chrono::seconds(30),
                                   [this] { return stopping_ || !jobs_.empty(); });
        --idle_;
        // With a minimum of 2 and three workers timing out together, the first leaves and the
        // others stay.
        if (jobs_.empty() &&
            (stopping_ ||
             (!woke && static_cast<int>(workers_.size() - finished_.size()) > minimum_))) {
            if (!stopping_)
                finished_.push_back(std::this_thread::get_id());
            return;
        }
        if (jobs_.empty())
            continue;
        auto job = std::move(jobs_.front());
        jobs_.pop_front();
        lock.unlock();
        job();
        lock.lock();
    }
}

}  // namespace localservice
