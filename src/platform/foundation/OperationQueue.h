#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace foundation {

enum class QueuePriority { VeryLow = -8, Low = -4, Normal = 0, High = 4, VeryHigh = 8 };

// A unit of work. Synchronous operations do their work in main(); asynchronous ones
// start it in main() and call finish() when it is done, from any thread.
class Operation : public std::enable_shared_from_this<Operation> {
  public:
    virtual ~Operation() = default;

    void cancel();
    bool isCancelled() const { return cancelled_.load(); }
    bool isExecuting() const;
    bool isFinished() const;

    void setQueuePriority(QueuePriority priority) { priority_ = priority; }
    QueuePriority queuePriority() const { return priority_; }
    // Runs once the operation has finished, cancelled or not, on the finishing thread.
    void setCompletionBlock(std::function<void()> block);

    // Runs the operation on the calling thread (an operation not taken by a queue).
    void start();
    // Blocks the calling thread until the operation has finished.
    void waitUntilFinished();

  protected:
    virtual void main() {}
    virtual bool isAsynchronous() const { return false; }
    // Asynchronous operations call this once, when their work is over.
    void finish();
    // Called when the operation is cancelled while executing (asynchronous operations
    // stop their work here and finish).
    virtual void didCancel() {}

  private:
    friend class OperationQueue;
    enum class State { Ready, Executing, Finished };
    void setFinishedHandler(std::function<void()> handler);

    mutable std::mutex mutex_;
    std::condition_variable finishedCondition_;
    State state_ = State::Ready;
    std::atomic<bool> cancelled_{false};
    QueuePriority priority_ = QueuePriority::Normal;
    std::function<void()> completion_;
    std::function<void()> queueHandler_;  // tells the owning queue that a slot is free
};

class BlockOperation final : public Operation {
  public:
    static std::shared_ptr<BlockOperation> make(std::function<void()> block);
    explicit BlockOperation(std::function<void()> block) : block_(std::move(block)) {}

  protected:
    void main() override;

  private:
    std::function<void()> block_;
};

// Runs operations on the shared worker pool, at most maxConcurrentOperationCount at a
// time, higher queue priority first, then in the order they were added.
class OperationQueue {
  public:
    explicit OperationQueue(std::string name = {});
    ~OperationQueue();
    OperationQueue(const OperationQueue&) = delete;
    OperationQueue& operator=(const OperationQueue&) = delete;

    void setMaxConcurrentOperationCount(int count);
    int maxConcurrentOperationCount() const;
    void addOperation(std::shared_ptr<Operation> operation);
    std::shared_ptr<Operation> addOperationWithBlock(std::function<void()> block);
    void cancelAllOperations();
    std::size_t operationCount() const;
    std::vector<std::shared_ptr<Operation>> operations() const;
    void waitUntilAllOperationsAreFinished();
    const std::string& name() const { return name_; }

  private:
    struct State;
    std::string name_;
    std::shared_ptr<State> state_;
};

}  // namespace foundation
