#include "app/camera/NewMainViewController.h"

#include "app/camera/StaticFilterThumbnailsView.h"
#include "app/filters/CustomGPUImageFilterGroup.h"
#include "app/filters/FiltersManager.h"
#include "app/filters/LirvaneFilter.h"
#include "app/filters/LirvaneFilterOperation.h"
#include "app/filters/NewFilterOrderViewController.h"
#include "app/shell/UserLogManager.h"
#include "app/uikit/UIImage+alpha.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Context.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Storyboard.h"

namespace {

// Layout of the scene on a 320 × 568 screen: the bar with Back and Finish, the photo,
// the strip, the menu bar at the foot.
constexpr double kBarHeight = 44;
constexpr double kPhotoSide = 320;
constexpr double kStripTop = 376;
constexpr double kStripHeight = 92;
constexpr double kMenuHeight = 50;

}  // namespace

void NewMainViewController::registerStoryboard() {
    if (ui::Storyboard::hasScene(kStoryboardName, kIdentifier))
        return;
    ui::Storyboard::registerScene(kStoryboardName, kIdentifier,
                                  [] { return std::make_shared<NewMainViewController>(); });
}

std::shared_ptr<NewMainViewController> NewMainViewController::instantiateFromStoryboard() {
    registerStoryboard();
    auto storyboard = ui::Storyboard::storyboardWithName(kStoryboardName);
    return storyboard ? std::dynamic_pointer_cast<NewMainViewController>(
                            storyboard->instantiateViewControllerWithIdentifier(kIdentifier))
                      : nullptr;
}

NewMainViewController::NewMainViewController() = default;

NewMainViewController::~NewMainViewController() {
    if (operationQueue_)
        operationQueue_->cancelAllOperations();
}

const graphics::Image& NewMainViewController::originalImage() const {
    static const graphics::Image none;
    return originalImage_ ? *originalImage_ : none;
}

void NewMainViewController::setOriginalImage(const graphics::Image& image) {
    originalImage_ = image.empty() ? nullptr : std::make_shared<const graphics::Image>(image);
    if (imageView_)
        imageView_->setImage(image);
}

foundation::OperationQueue& NewMainViewController::operationQueue() {
    if (!operationQueue_) {
        operationQueue_ = std::make_unique<foundation::OperationQueue>("edit renders");
        operationQueue_->setMaxConcurrentOperationCount(1);
    }
    return *operationQueue_;
}

void NewMainViewController::buildViews() {
    auto root = view();
    root->setBackgroundColor(graphics::Color::black());
    const double width = root->bounds().size.width;
    const double height = root->bounds().size.height;

    bgView_ = std::make_shared<ui::View>(ui::Rect(0, kBarHeight, kPhotoSide, kPhotoSide));
    bgView_->setClipsToBounds(true);
    imageView_ = std::make_shared<ui::ImageView>(ui::Rect(0, 0, kPhotoSide, kPhotoSide));
    imageView_->setContentMode(ui::ContentMode::ScaleAspectFit);
    bgView_->addSubview(imageView_);
    photoScreenView_ = std::make_shared<ui::View>(ui::Rect(0, 0, kPhotoSide, kPhotoSide));
    photoScreenView_->setAccessibilityLabel(std::string("Photo"));
    bgView_->addSubview(photoScreenView_);
    root->addSubview(bgView_);

    menuBgView_ = std::make_shared<ui::View>(ui::Rect(
        0, kBarHeight + kPhotoSide, width, height - kBarHeight - kPhotoSide - kMenuHeight));
    menuBgView_->setBackgroundColor(graphics::Color::white(0.08));
    root->addSubview(menuBgView_);

    filterThumbnailAreaView_ =
        std::make_shared<ui::View>(ui::Rect(0, kStripTop, width, kStripHeight));
    root->addSubview(filterThumbnailAreaView_);

    menuView_ = std::make_shared<ui::View>(ui::Rect(0, height - kMenuHeight, width, kMenuHeight));
    menuView_->setBackgroundColor(graphics::Color::white(0.15));
    root->addSubview(menuView_);

    auto makeBarButton = [&](const std::string& image, const std::string& label) {
        auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
        button->setBackgroundImage(graphics::Image::named(image), ui::ControlStateNormal);
        button->setAccessibilityLabel(label);
        button->setExclusiveTouch(true);
        root->addSubview(button);
        return button;
    };
    cameraBackButton_ = makeBarButton("00_header_btn_back.png", "Back");
    cameraBackButton_->setFrame({5, 6, 32, 32});
    albumBackButton_ = makeBarButton("00_header_btn_back.png", "Back");
    albumBackButton_->setFrame({5, 6, 60, 32});
    finishButton_ = makeBarButton("00_header_btn_decide.png", "Finish");
    finishButton_->setFrame({width - 65, 6, 60, 32});
    finishButton_->setTitle(foundation::localizedString("C_EDIT_FINISH_BUTTON"),
                            ui::ControlStateNormal);
    cameraBackButton_->setHidden(!fromCamera_);
    albumBackButton_->setHidden(fromCamera_);
}

void NewMainViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    buildViews();
    rotateValue_ = 0;
    cheatingScrollView_ = StaticFilterThumbnailsView::initWithFrame(
        {0, 0, filterThumbnailAreaView_->bounds().size.width,
         filterThumbnailAreaView_->bounds().size.height});
    filterThumbnailAreaView_->addSubview(cheatingScrollView_);
    cheatingScrollView_->cheatingSetup();
    isFirstTimeShown_ = true;
    imageView_->setImage(originalImage());
}

void NewMainViewController::viewWillAppear(bool animated) {
    BaseViewController::viewWillAppear(animated);
    // Colour adjustments never survive leaving the screen.
    colorSettings_.clear();
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(true, animated);
    if (!isFirstTimeShown_ && filtersScrollView_)
        filtersScrollView_->scrollToCenterPosition();
}

void NewMainViewController::viewDidAppear(bool animated) {
    BaseViewController::viewDidAppear(animated);
    if (isFirstTimeShown_) {
        filtersScrollView_ =
            StaticFilterThumbnailsView::initWithFrame(cheatingScrollView_->frame());
        filterThumbnailAreaView_->addSubview(filtersScrollView_);
        auto self = this->self<NewMainViewController>();
        filtersScrollView_->setDelegate(std::static_pointer_cast<ui::ScrollViewDelegate>(self));
        filtersScrollView_->setFilterScrollViewDelegate(
            std::static_pointer_cast<StaticFilterThumbnailsDelegate>(self));
        filtersScrollView_->setup(true);
        cheatingScrollView_->removeFromSuperview();
        cheatingScrollView_.reset();
        fetchProcessingImage();
        isFirstTimeShown_ = false;
    }
    if (filtersScrollView_)
        filtersScrollView_->applySelectedFilterIfAny();
    UserLogManager::sharedManager().stamp(std::string("6150"));
}

void NewMainViewController::viewWillDisappear(bool animated) {
    BaseViewController::viewWillDisappear(animated);
    auto& manager = FiltersManager::sharedManager();
    for (auto identifier : tapIndexs_) {
        for (const auto& filter : manager.filters()) {
            if (filter->identifier() == identifier) {
                filter->setNewFlag(false);
                break;
            }
        }
    }
    manager.save();
}

void NewMainViewController::fetchProcessingImage() {
    if (!originalImage_) {
        ui::ProgressOverlay::showErrorWithStatus(
            foundation::localizedString("ALERT_BODY_FAILED_CAPTURE"));
        if (auto navigation = navigationController())
            navigation->popViewControllerAnimated(true);
        return;
    }
    smallImage_ = std::make_shared<const graphics::Image>(
        originalImage_->resized(kWorkingSide, kWorkingSide, graphics::InterpolationQuality::High));
    auto image = originalImage_;
    // The analyses write user defaults and the manager's highlight points; renders read
    // whatever is stored when they are assembled.
    FiltersManager::sharedManager().autolevel(*image, [image] {
        const int maximum =
            static_cast<int>(foundation::UserDefaults::standard().integerForKey("autolevel_max"));
        FiltersManager::sharedManager().getPixelsFromImage(
            *image, maximum, [](FiltersManager::HighlightPoints points) {
                FiltersManager::sharedManager().setLastImageHighlightPoints(std::move(points));
            });
    });
}

ui::IndexPath NewMainViewController::selectedIndexPath() const {
    return filtersScrollView_ ? filtersScrollView_->indexPathOfSelectedFilterWithinAllFilters()
                              : ui::IndexPath{};
}

std::optional<std::int64_t> NewMainViewController::selectedFilterKey() const {
    const auto section = selectedIndexPath().section;
    auto& manager = FiltersManager::sharedManager();
    if (section < 0 || section >= static_cast<long>(manager.countOfFilters()))
        return std::nullopt;
    auto filter = manager.objectInFiltersAtIndex(static_cast<std::size_t>(section));
    return filter ? filter->identifier() : std::nullopt;
}

const ColorParams* NewMainViewController::selectedColorParams() const {
    const auto key = selectedFilterKey();
    if (!key)
        return nullptr;
    auto it = colorSettings_.find(*key);
    return it == colorSettings_.end() ? nullptr : &it->second;
}

ColorParams& NewMainViewController::colorParamsForSelectedFilter() {
    return colorSettings_[selectedFilterKey().value_or(-1)];
}

bool NewMainViewController::processImageWithFilter(const ui::IndexPath& indexPath) {
    if (!originalImage_ || !smallImage_)
        return false;
    auto& queue = operationQueue();
    queue.cancelAllOperations();
    auto small = smallImage_;
    auto full = originalImage_;
    if (rotateValue_ != 0) {
        small = std::make_shared<const graphics::Image>(
            alpha::rotateImageWithAngle(*small, rotateValue_));
        full = std::make_shared<const graphics::Image>(
            alpha::rotateImageWithAngle(*full, rotateValue_));
    }
    auto& manager = FiltersManager::sharedManager();
    // The blur panel is not part of this screen yet: no blur and no frame.
    LirvaneFilterOperation::Group blurGroup;
    LirvaneFilterOperation::Group frameGroup;
    LirvaneFilterOperation::Group sliderGroup;
    LirvaneFilterOperation::Group rgbGroup;
    if (const auto* params = selectedColorParams()) {
        sliderGroup = manager.sliderColorFilterGroupWithBrightness(
            params->brightness(), params->saturation(), params->contrast(), params->bihada());
        rgbGroup = manager.sliderColorFilterGroupWithBrightnessWithRed(
            params->red(), params->green(), params->blue());
    }

    // Handlers run on the render thread: they only hand the image to the main thread,
    // where the request number decides whether it is still wanted.
    auto request = std::make_shared<RenderRequest>();
    request->number = ++renderRequest_;
    std::weak_ptr<NewMainViewController> weak = self<NewMainViewController>();

    auto preview = std::make_shared<LirvaneFilterOperation>(small, indexPath, nullptr, sliderGroup,
                                                            rgbGroup, nullptr, rotateValue_);
    preview->setQueuePriority(foundation::QueuePriority::VeryHigh);
    preview->setCompleteHandler([weak, request](const LirvaneFilterOperation::Image& image) {
        if (request->fullRenderDone.load() || !image)
            return;
        foundation::dispatch::main([weak, request, image] {
            if (auto screen = weak.lock())
                screen->showRenderedImage(image, request, false);
        });
    });
    queue.addOperation(preview);

    auto render = std::make_shared<LirvaneFilterOperation>(full, indexPath, blurGroup, sliderGroup,
                                                           rgbGroup, frameGroup, rotateValue_);
    render->setQueuePriority(foundation::QueuePriority::High);
    render->setCompleteHandler([weak, request](const LirvaneFilterOperation::Image& image) {
        request->fullRenderDone.store(true);
        if (!image)
            return;
        foundation::dispatch::main([weak, request, image] {
            if (auto screen = weak.lock())
                screen->showRenderedImage(image, request, true);
        });
    });
    queue.addOperation(render);
    return true;
}

void NewMainViewController::showRenderedImage(const std::shared_ptr<const graphics::Image>& image,
                                              const std::shared_ptr<RenderRequest>& request,
                                              bool full) {
    if (request->number != renderRequest_)
        return;
    // A preview that arrives after its own full render is on screen is dropped.
    if (!full && request->fullRenderShown)
        return;
    request->fullRenderShown = request->fullRenderShown || full;
    displayRenderedImage(*image);
}

void NewMainViewController::displayRenderedImage(const graphics::Image& image) {
    imageView_->setImage(image);
}

bool NewMainViewController::filterScrollViewDidSelectFilter(const ui::IndexPath& indexPath) {
    auto& manager = FiltersManager::sharedManager();
    if (indexPath.section >= 0 && indexPath.section < static_cast<long>(manager.countOfFilters())) {
        if (auto filter =
                manager.objectInFiltersAtIndex(static_cast<std::size_t>(indexPath.section));
            filter && filter->identifier())
            tapIndexs_.push_back(*filter->identifier());
    }
    return processImageWithFilter(indexPath);
}

void NewMainViewController::filterScrollViewDidAskDownload(const ui::IndexPath&,
                                                           std::function<void()>,
                                                           std::function<void()> cancelHandler) {
    // The download prompt is not part of this screen yet: the tap is declined.
    if (cancelHandler)
        cancelHandler();
}

void NewMainViewController::filterScrollViewDidAskGetIncentive(const ui::IndexPath&) {}

void NewMainViewController::filterScrollViewDidSelectSetting() {
    if (auto order = NewFilterOrderViewController::instantiateFromStoryboard())
        presentViewController(order, true);
}

void NewMainViewController::hsvViewDidChangeValue(ui::Slider& slider) {
    auto& params = colorParamsForSelectedFilter();
    const float v = static_cast<float>(slider.value());
    switch (slider.tag()) {
        case 1:
            params.setBrightness(ColorParams::easedSliderValue(v));
            break;
        case 2:
            params.setSaturation(ColorParams::easedSliderValue(v));
            break;
        case 3:
            params.setContrast(ColorParams::easedSliderValue(v));
            break;
        case 4:
            params.setBihada(v);
            break;
        default:
            break;
    }
    processImageWithFilter(selectedIndexPath());
}

void NewMainViewController::rgbViewDidChangeValue(ui::Slider& slider) {
    auto& params = colorParamsForSelectedFilter();
    const float g = ColorParams::easedGain(static_cast<float>(slider.value()));
    switch (slider.tag()) {
        case 1:
            params.setRed(g);
            break;
        case 2:
            params.setGreen(g);
            break;
        case 3:
            params.setBlue(g);
            break;
        default:
            break;
    }
    processImageWithFilter(selectedIndexPath());
}
