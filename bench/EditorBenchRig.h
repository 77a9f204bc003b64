#pragma once

// A pushed edit screen with the shipped filter list and a 640 × 640 photo, its first renders
// done: for the benchmarks that time the editor's renders.

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "PipelineBench.h"
#include "app/camera/CameraPorts.h"
#include "app/camera/NewMainViewController.h"
#include "app/filters/FiltersManager.h"
#include "app/filters/LirvaneFilter.h"
#include "app/shell/CameraPortAdapters.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/gpu/GPUImageContext.h"
#include "platform/gpu/KernelPool.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

namespace editorbench {

namespace fs = std::filesystem;

// The editor, counting the renders it puts on the photo.
class CountingEditor : public NewMainViewController {
  public:
    CountingEditor() : NewMainViewController(CameraPortAdapters::make()) {}
    int previews = 0;
    int fulls = 0;

  protected:
    void displayRenderedImage(const graphics::Image& image) override {
        (image.width() == kWorkingSide ? previews : fulls) += 1;
        NewMainViewController::displayRenderedImage(image);
    }
};

// The shipped list and a 640 × 640 photo in a pushed edit screen, its first renders done.
class EditorRig {
  public:
    // `ownSandbox`: the rig makes and removes a sandbox of its own; otherwise it runs in the
    // one already set.
    explicit EditorRig(bool ownSandbox = true) : ownSandbox_(ownSandbox) {
        if (ownSandbox_) {
            root_ =
                fs::temp_directory_path() / ("lirvane-bench-editor-" + std::to_string(::getpid()));
            fs::remove_all(root_);
            foundation::Sandbox::setHome(root_);
        }
        foundation::RunLoop::main().bindToCurrentThread();
        gpu::KernelPool::shared().setThreadCount(2);
        editor_ = std::make_shared<CountingEditor>();
        editor_->setOriginalImage(pipelinebench::photo(640));
        window_ = std::make_shared<ui::Window>(ui::Rect(0, 0, 320, 568));
        navigation_ =
            std::make_shared<ui::NavigationController>(std::make_shared<ui::ViewController>());
        window_->setRootViewController(navigation_);
        window_->makeKeyAndVisible();
        navigation_->pushViewController(editor_, false);
        settle();
        // A look with steps, so that previews and full renders have work to do.
        const auto& list = FiltersManager::sharedManager().filters();
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (list[i]->recipes().size() > 0 && !list[i]->staticFilter()) {
                section_ = static_cast<long>(i);
                break;
            }
        }
        editor_->processImageWithFilter({section_, 0});
        settle();
    }
    ~EditorRig() {
        settle();
        navigation_.reset();
        window_.reset();
        editor_.reset();
        if (ownSandbox_)
            fs::remove_all(root_);
    }
    void settle() {
        foundation::RunLoop::main().runUntil(
            [&] { return editor_->operationQueue().operationCount() == 0; }, 30);
        foundation::RunLoop::main().runUntil([] { return false; }, 0.001);
        GPUImageContext::waitForProcessingQueue();
    }
    CountingEditor& editor() { return *editor_; }
    long section() const { return section_; }
    const std::shared_ptr<ui::Window>& window() const { return window_; }

  private:
    bool ownSandbox_;
    fs::path root_;
    std::shared_ptr<CountingEditor> editor_;
    std::shared_ptr<ui::Window> window_;
    std::shared_ptr<ui::NavigationController> navigation_;
    long section_ = 0;
};

}  // namespace editorbench
