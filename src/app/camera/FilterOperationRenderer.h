#pragma once

#include <memory>

#include "app/camera/EditRenderSession.h"

namespace foundation {
class OperationQueue;
}

// The editor's renders as filter operations on a queue of their own that runs one at a
// time: the previews at very high priority, the whole renders at high.
class FilterOperationRenderer final : public EditRenderSession::Renderer {
  public:
    FilterOperationRenderer();
    ~FilterOperationRenderer() override;

    void enqueue(EditRenderSession::Job job, Done done) override;
    void cancelAll() override;
    void renderNow(EditRenderSession::Job job, Done done) override;

    foundation::OperationQueue& operationQueue() { return *queue_; }

  private:
    std::unique_ptr<foundation::OperationQueue> queue_;
};
