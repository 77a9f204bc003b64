/*
 * Runs operations through a one-way life, Ready to Executing to Finished, and a queue that feeds
 * them to the global dispatch workers within a limit. Adding an operation, raising the limit or
 * finishing an operation leads to pump(), which moves operations from pending to active and
 * dispatches their start(). finish() then calls the handler pump() installed, which frees the slot
 * and pumps again. Each operation and each queue state has its own mutex, and neither is held
 * while blocks, handlers or virtual work run.
 */
#include "platform/foundation/OperationQueue.h"

#include <algorithm>
#include <deque>

#include "platform/foundation/Dispatch.h"

namespace foundation {

void Operation::cancel() {
    // The exchange lets just the first call go on, so didCancel() runs at most once. An operation
    // still waiting only gets the flag: start() later finishes it without calling main().
    if (cancelled_.exchange(true))
        return;
    bool executing;
    {
        std::lock_guard lock(mutex_);
        executing = state_ == State::Executing;
    }
    // Called without the lock because didCancel() may call finish(), which takes the same mutex.
    if (executing)
        didCancel();
}

bool Operation::isExecuting() const {
    std::lock_guard lock(mutex_);
    return state_ == State::Executing;
}

bool Operation::isFinished() const {
    std::lock_guard lock(mutex_);
    return state_ == State::Finished;
}

void Operation::setCompletionBlock(std::function<void()> block) {
    std::lock_guard lock(mutex_);
    completion_ = std::move(block);
}

void Operation::setFinishedHandler(std::function<void()> handler) {
    std::lock_guard lock(mutex_);
    queueHandler_ = std::move(handler);
}

void Operation::start() {
    {
        std::lock_guard lock(mutex_);
        // Checked and changed under one lock, so of two calls to start() one runs the operation
        // and the other returns.
        if (state_ != State::Ready)
            return;
        state_ = State::Executing;
    }
    auto self = shared_from_this();  // alive until finished
    if (isCancelled()) {
        finish();
        return;
    }
    main();
    if (!isAsynchronous())
        finish();
}

void Operation::finish() {
    std::function<void()> completion;
    std::function<void()> queueHandler;
    {
        std::lock_guard lock(mutex_);
        // A second finish() returns here, so the completion block and the queue's handler run
        // once, whoever finishes first.
        if (state_ == State::Finished)
            return;
        state_ = State::Finished;
        // Moved out so they run unlocked and are released afterwards; a completion block that
        // captures its own operation would otherwise keep it alive.
        completion = std::move(completion_);
        queueHandler = std::move(queueHandler_);
    }
    // Waiters in waitUntilFinished() wake before the completion block has run, while the queue
    // hears last, so its slot stays taken until that block returns.
    finishedCondition_.notify_all();
    if (completion)
        completion();
    // Must stay the last step: the queue drops its reference here, which may be the last one to an
    // asynchronous operation.
    if (queueHandler)
        queueHandler();
}

void Operation::waitUntilFinished() {
    std::unique_lock lock(mutex_);
    finishedCondition_.wait(lock, [this] { return state_ == State::Finished; });
}

std::shared_ptr<BlockOperation> BlockOperation::make(std::function<void()> block) {
    return std::make_shared<BlockOperation>(std::move(block));
}

void BlockOperation::main() {
    if (block_)
        block_();
}

// Held by shared_ptr so that a handler still running can keep it alive while the queue itself is
// destroyed. An operation is in pending or in active, and moves between them under the mutex.
struct OperationQueue::State : std::enable_shared_from_this<OperationQueue::State> {
    mutable std::mutex mutex;
    std::condition_variable changed;
    int maxConcurrent = -1;  // no limit
    int running = 0;
    std::deque<std::shared_ptr<Operation>> pending;
    std::vector<std::shared_ptr<Operation>> active;

    // Starts as many pending operations as the limit allows. Lock not held.
    void pump() {
        for (;;) {
            std::shared_ptr<Operation> next;
            {
                std::lock_guard lock(mutex);
                // A negative limit means none, and 0 starts nothing. With a limit of 2, one
                // running and three pending, the first pass starts one and the second returns
                // here, leaving two pending.
                if (pending.empty() || (maxConcurrent >= 0 && running >= maxConcurrent))
                    return;
                auto best = std::max_element(pending.begin(), pending.end(),
                                             [](const auto& a, const auto& b) {
                                                 // max_element keeps the first of equals: the
                                                 // earliest added.
                                                 return static_cast<int>(a->queuePriority()) <
                                                        static_cast<int>(b->queuePriority());
                                             });
                next = *best;
                pending.erase(best);
                active.push_back(next);
                ++running;
            }
            // The operation stores this handler, so a shared pointer to itself would be a cycle;
            // the raw pointer serves only to find it in active. Once the state is gone the handler
            // does nothing.
            std::weak_ptr<State> weak = shared_from_this();
            next->setFinishedHandler([weak, op = next.get()] {
                if (auto state = weak.lock())
                    state->finished(op);
            });
            dispatch::global(dispatch::Priority::Default, [next] { next->start(); });
        }
    }

    void finished(Operation* op) {
        {
            std::lock_guard lock(mutex);
            --running;
            active.erase(std::remove_if(active.begin(), active.end(),
                                        [op](const auto& a) { return a.get() == op; }),
                         active.end());
        }
        changed.notify_all();
        pump();
    }
};

OperationQueue::OperationQueue(std::string name)
    : name_(std::move(name)), state_(std::make_shared<State>()) {}

OperationQueue::~OperationQueue() = default;

void OperationQueue::setMaxConcurrentOperationCount(int count) {
    {
        std::lock_guard lock(state_->mutex);
        state_->maxConcurrent = count;
    }
    // A higher limit takes effect at once. A lower one stops nothing: with four running and a new
    // limit of 2, the next starts when running has dropped to 1.
    state_->pump();
}

int OperationQueue::maxConcurrentOperationCount() const {
    std::lock_guard lock(state_->mutex);
    return state_->maxConcurrent;
}

void OperationQueue::addOperation(std::shared_ptr<Operation> operation) {
    if (!operation)
        return;
    {
        std::lock_guard lock(state_->mutex);
        state_->pending.push_back(std::move(operation));
    }
    state_->pump();
}

std::shared_ptr<Operation> OperationQueue::addOperationWithBlock(std::function<void()> block) {
    auto op = BlockOperation::make(std::move(block));
    addOperation(op);
    return op;
}

void OperationQueue::cancelAllOperations() {
    // Works on a copy, without the queue's lock, since cancelling may finish an operation and so
    // re-enter finished(). Cancelled operations still pending stay counted until their turn comes.
    for (auto& op : operations())
        op->cancel();
}

std::size_t OperationQueue::operationCount() const {
    std::lock_guard lock(state_->mutex);
    return state_->pending.size() + state_->active.size();
}

std::vector<std::shared_ptr<Operation>> OperationQueue::operations() const {
    std::lock_guard lock(state_->mutex);
    std::vector<std::shared_ptr<Operation>> all(state_->active.begin(), state_->active.end());
    all.insert(all.end(), state_->pending.begin(), state_->pending.end());
    return all;
}

void OperationQueue::waitUntilAllOperationsAreFinished() {
    std::unique_lock lock(state_->mutex);
    // Both lists are tested because finished() notifies before it pumps, when active may be empty
    // with work still pending. An operation of this queue must not call this: it is itself in
    // active and would wait for itself.
    state_->changed.wait(lock,
                         [this] { return state_->pending.empty() && state_->active.empty(); });
}

}  // namespace foundation
