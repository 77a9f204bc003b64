/*
 * Runs the photo edit screen: it lays out the photo, the filter strip and four menu panels, and
 * turns picks and panel changes into renders. Delegate calls store colour values in renderSession_
 * or just ask for a new render; renderChoice then copies the state of the blur and frame panels
 * into the session and starts it, and the result comes back through displayRenderedImage. The
 * views exist only once viewDidLoad has run, and the working filter strip only from the first
 * viewDidAppear. The session keeps the selected filter, so the sliders are reloaded from there
 * when a filter is picked.
 */
#include "app/camera/NewMainViewController.h"

#include "app/camera/CameraPorts.h"
#include "app/camera/FilterOperationRenderer.h"
#include "app/camera/StaticFilterThumbnailsView.h"
#include "app/filters/LirvaneFilter.h"
#include "app/filters/NewFilterOrderViewController.h"
#include "app/uikit/TouchDownGestureRecognizer.h"
#include "app/uikit/UIButton+BgImageResizable.h"
#include "app/uikit/UIImage+alpha.h"
#include "app/usage/UsageLogPort.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Storyboard.h"

namespace {

// Layout of the scene on a 320 × 568 screen: the bar with Back and Finish, the photo,
// the strip, the menu bar at the foot.
constexpr double kBarHeight = 44;
constexpr double kPhotoSide = 320;
// The photo ends at 44 + 320 = 364, so the strip starts 12 points under it and ends at 468, above
// the menu bar at 518.
constexpr double kStripTop = 376;
constexpr double kStripHeight = 92;
constexpr double kMenuHeight = 50;

}  // namespace

NewMainViewController::NewMainViewController(const CameraPorts& cameraPorts)
    : renderer_(std::make_shared<FilterOperationRenderer>()),
      ports_(std::make_shared<const CameraPorts>(cameraPorts)),
      flow_(std::make_shared<EditFlow>(cameraPorts)) {
    EditRenderSession::Ports ports;
    ports.renderer = renderer_;
    // The session lives and dies with the screen, and calls back on the main thread only.
    ports.display = [this](const graphics::Image& image) { displayRenderedImage(image); };
    ports.toMain = [](std::function<void()> work) { foundation::dispatch::main(std::move(work)); };
    renderSession_ = std::make_shared<EditRenderSession>(std::move(ports));
}

// Members are still alive in the destructor's body, so renders are cancelled before the session
// and its callback into this object go away.
NewMainViewController::~NewMainViewController() {
    renderer_->cancelAll();
}

// With no source this returns a shared empty image, so callers test empty(). Otherwise the
// reference points into the session's image and should not be kept across a call to
// setOriginalImage.
const graphics::Image& NewMainViewController::originalImage() const {
    static const graphics::Image none;
    const auto& source = renderSession_->source();
    return source ? *source : none;
}

// An empty image is stored as a null source, which is what fetchProcessingImage tests. Before the
// views are built only the session gets the image, and viewDidLoad puts it on screen later.
void NewMainViewController::setOriginalImage(const graphics::Image& image) {
    renderSession_->setSource(image.empty() ? nullptr
                                            : std::make_shared<const graphics::Image>(image));
    if (imageView_)
        imageView_->setImage(image);
}

foundation::OperationQueue& NewMainViewController::operationQueue() {
    return renderer_->operationQueue();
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
        root->addSubview(button);
        return button;
    };
    // Both back buttons sit in the same corner and run the same handler; configuateNavigationBar
    // hides one of them.
    cameraBackButton_ = makeBarButton("c_edit_btn_back_camera.png", "Back");
    cameraBackButton_->setFrame({5, 6, 32, 32});
    albumBackButton_ = makeBarButton("c_edit_btn_back_album.png", "Back");
    albumBackButton_->setFrame({5, 6, 51, 32});
    albumBackButton_->titleLabel()->setFont(graphics::Font::boldSystemFont(14));
    finishButton_ = makeBarButton("00_header_btn_decide.png", "Finish");
    finishButton_->setFrame({width - 65, 6, 51, 32});
    finishButton_->titleLabel()->setFont(graphics::Font::boldSystemFont(14));
    finishButton_->addTarget(this, &NewMainViewController::pressFinishButton,
                             ui::ControlEventTouchUpInside);
    cameraBackButton_->addTarget(this, &NewMainViewController::pressBackButton,
                                 ui::ControlEventTouchUpInside);
    albumBackButton_->addTarget(this, &NewMainViewController::pressBackButton,
                                ui::ControlEventTouchUpInside);
    // This comes last because the panels are inserted below menuView_, which must already be in
    // the root view.
    buildMenu();
}

void NewMainViewController::buildMenu() {
    auto root = view();
    const double width = root->bounds().size.width;
    struct Item {
        std::shared_ptr<ui::Button>* button;
        const char* image;
        const char* label;
    };
    const Item items[] = {{&menuFrameButton_, "c_edit_menu_btn_frame", "Frames"},
                          {&menuBlurButton_, "c_edit_menu_btn_blur", "Blur"},
                          {&menuRGBButton_, "c_edit_menu_btn_rgb", "RGB"},
                          {&menuHSVButton_, "c_edit_menu_btn_hsv", "Colour"}};
    const double buttonWidth = width / 4;
    // Tags start at 1. pressMenuButton and setMenuType rely on them, with button and panel k at
    // index k - 1 of menuButtons_ and menuViews_, so the order here and in viewDidLoad must match.
    long tag = 1;
    for (const auto& item : items) {
        auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
        button->setFrame({(tag - 1) * buttonWidth, 0, buttonWidth, kMenuHeight});
        button->setImage(graphics::Image::named(std::string(item.image) + ".png"),
                         ui::ControlStateNormal);
        button->setImage(graphics::Image::named(std::string(item.image) + "_on.png"),
                         ui::ControlStateSelected);
        button->setTag(tag++);
        button->setAccessibilityLabel(std::string(item.label));
        button->addTarget(this, &NewMainViewController::pressMenuButton,
                          ui::ControlEventTouchUpInside);
        menuView_->addSubview(button);
        *item.button = button;
    }
    menuFrameView_ = std::make_shared<NewMainFrameView>(ui::Rect(0, 0, width, 80), ports_->log);
    menuBlurView_ =
        std::make_shared<NewMainBlurView>(ui::Rect(0, 0, width, 80), ports_->log, ports_->guidance);
    menuRGBView_ = std::make_shared<NewMainRGBView>(ui::Rect(0, 0, width, 134), ports_->log);
    menuHSVView_ = std::make_shared<NewMainHSVView>(ui::Rect(0, 0, width, 174), ports_->log);
    // The delegates need a shared pointer to this object, which cannot be had in its constructor,
    // so the wiring waits until the views are built.
    auto self = this->self<NewMainViewController>();
    menuFrameView_->setDelegate(std::static_pointer_cast<NewMainFrameViewDelegate>(self));
    menuBlurView_->setDelegate(std::static_pointer_cast<NewMainBlurViewDelegate>(self));
    menuRGBView_->setDelegate(std::static_pointer_cast<NewMainRGBViewDelegate>(self));
    menuHSVView_->setDelegate(std::static_pointer_cast<NewMainHSVViewDelegate>(self));
    // Below menuView_, so that the bar covers the lower edge of a panel in its hidden position, 20
    // points past the top of the bar.
    for (const std::shared_ptr<ui::View>& panel : std::initializer_list<std::shared_ptr<ui::View>>{
             menuFrameView_, menuBlurView_, menuRGBView_, menuHSVView_})
        root->insertSubviewBelowSubview(panel, menuView_);
}

void NewMainViewController::configuateNavigationBar() {
    cameraBackButton_->setHidden(!fromCamera_);
    albumBackButton_->setHidden(fromCamera_);
    if (!fromCamera_)
        BgImageResizable::setTitle(
            *albumBackButton_, foundation::localizedString("C_POST_ETC_BACK"),
            ui::ControlStateNormal, {5, 20, 5, 5}, finishButton_->frame().size);
    BgImageResizable::setTitle(*finishButton_, foundation::localizedString("C_EDIT_FINISH_BUTTON"),
                               ui::ControlStateNormal, {5, 5, 5, 5}, finishButton_->frame().size);
    // The frame is read again after the title is set: whatever width the button has by now, it
    // ends 5 points from the right edge. A width of 51 on a 320 screen gives x = 264.
    auto frame = finishButton_->frame();
    frame.origin.x = view()->bounds().size.width - frame.size.width - 5;
    finishButton_->setFrame(frame);
}

void NewMainViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    buildViews();
    for (const auto& button : {finishButton_, cameraBackButton_, albumBackButton_, menuFrameButton_,
                               menuBlurButton_, menuRGBButton_, menuHSVButton_})
        button->setExclusiveTouch(true);
    flow_->start(std::static_pointer_cast<EditFlow::Screen>(self<NewMainViewController>()));
    renderSession_->setRotation(0);
    // Both lists follow the button tags and must be filled before setMenuType runs, as its bounds
    // checks use menuViews_.size().
    menuButtons_ = {menuFrameButton_, menuBlurButton_, menuRGBButton_, menuHSVButton_};
    menuViews_ = {menuFrameView_, menuBlurView_, menuRGBView_, menuHSVView_};
    for (const auto& panel : menuViews_) {
        // Shown panels are visible: start from the shown state so hiding applies.
        panel->setHidden(false);
        hideMenuView(panel, false);
    }
    setMenuType(0);
    configuateNavigationBar();
    // A temporary strip fills the area until the screen has appeared; viewDidAppear then builds
    // the working one at the same frame and drops this one.
    cheatingScrollView_ = StaticFilterThumbnailsView::initWithFrame(
        {0, 0, filterThumbnailAreaView_->bounds().size.width,
         filterThumbnailAreaView_->bounds().size.height},
        *ports_);
    filterThumbnailAreaView_->addSubview(cheatingScrollView_);
    cheatingScrollView_->cheatingSetup();
    isFirstTimeShown_ = true;
    menuBlurView_->setContainerView(bgView_);
    imageView_->setImage(originalImage());
}

void NewMainViewController::viewWillAppear(bool animated) {
    BaseViewController::viewWillAppear(animated);
    // Colour adjustments never survive leaving the screen.
    renderSession_->clearColorSettings();
    flow_->willAppear();
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(true, animated);
    // A 3.5-inch screen has no room above the photo.
    if (ui::Screen::mainScreen().bounds().size.height <= 480) {
        auto frame = bgView_->frame();
        frame.origin.y = 0;
        bgView_->setFrame(frame);
    }
    // This method runs on each return to the screen, so the flag keeps the two areas from
    // gathering further recognizers.
    if (!touchDownRecognizersAdded_) {
        for (const auto& area : {photoScreenView_, menuBgView_}) {
            auto recognizer = std::make_shared<TouchDownGestureRecognizer>();
            recognizer->addTarget(this, &NewMainViewController::menuCanselTapHandler);
            area->addGestureRecognizer(recognizer);
        }
        touchDownRecognizersAdded_ = true;
    }
    if (!isFirstTimeShown_ && filtersScrollView_)
        filtersScrollView_->scrollToCenterPosition();
}

void NewMainViewController::viewDidAppear(bool animated) {
    BaseViewController::viewDidAppear(animated);
    // On the first appearance the new strip takes its frame from the temporary one, which is
    // removed only after the new one is in place. The source is checked after that, and without
    // one the screen is popped from here.
    if (isFirstTimeShown_) {
        filtersScrollView_ =
            StaticFilterThumbnailsView::initWithFrame(cheatingScrollView_->frame(), *ports_);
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
    menuHSVView_->setAdjustmentMenuDispFlg(true);
    menuRGBView_->setRgbMenuDispFlg(true);
    menuBlurView_->setBlurMenuDispFlg(true);
    flow_->appeared();
}

// tapIndexs_ gets an entry for each pick of a filter that has an identifier, so a filter picked
// twice is in it twice.
void NewMainViewController::viewWillDisappear(bool animated) {
    BaseViewController::viewWillDisappear(animated);
    ports_->filters->clearNewMarks(tapIndexs_);
}

// Without a source there is nothing to edit: an error is shown, and the screen is popped if it is
// in a navigation stack. Otherwise the session makes its working copy and the filters analyse the
// source.
void NewMainViewController::fetchProcessingImage() {
    if (!renderSession_->source()) {
        ui::ProgressOverlay::showErrorWithStatus(
            foundation::localizedString("ALERT_BODY_FAILED_CAPTURE"));
        if (auto navigation = navigationController())
            navigation->popViewControllerAnimated(true);
        return;
    }
    renderSession_->makeWorkingCopy();
    ports_->filters->analyse(renderSession_->source());
}

// The section picks the filter and the row its variant: section 3, row 1 is variant 1 of
// filterAt(3). A filter without an identifier gets -1; with no filter at all the key's identifier
// keeps its default.
EditRenderSession::Choice NewMainViewController::choiceOfIndexPath(
    const ui::IndexPath& indexPath) const {
    EditRenderSession::Choice choice;
    choice.key.variant = indexPath.row;
    choice.filter = ports_->filters->filterAt(indexPath.section);
    if (choice.filter)
        choice.key.identifier = choice.filter->identifier().value_or(-1);
    return choice;
}

const ColorParams* NewMainViewController::selectedColorParams() const {
    return renderSession_->selectedColorParams();
}

// Renders without selecting: unlike a pick in the strip, it leaves tapIndexs_, the open panel and
// the sliders alone.
bool NewMainViewController::processImageWithFilter(const ui::IndexPath& indexPath) {
    return renderChoice(choiceOfIndexPath(indexPath));
}

// The common way into a render. Blur and frame are handed over anew each time, so their panels
// need only ask for a render; colour values are already in the session. While a panel does not
// exist yet, the session keeps the setting it has.
bool NewMainViewController::renderChoice(const EditRenderSession::Choice& choice) {
    // The render reads the panels as they are now.
    if (const auto* blur = menuBlurView_.get())
        renderSession_->setBlur({blur->blurType(), blur->blurRadius(), blur->blurPoint(),
                                 blur->blurSize(), blur->blurAngle(), blur->blurWidth()});
    if (menuFrameView_)
        renderSession_->setFrame(menuFrameView_->selectedFrameFileName());
    return renderSession_->render(choice);
}

// With no filter picked yet a default Choice is rendered, so that changes made in the panels still
// lead to a render.
bool NewMainViewController::renderSelection() {
    return renderChoice(renderSession_->selected().value_or(EditRenderSession::Choice{}));
}

void NewMainViewController::displayRenderedImage(const graphics::Image& image) {
    imageView_->setImage(image);
}

bool NewMainViewController::filterScrollViewDidSelectFilter(const ui::IndexPath& indexPath) {
    // The one lookup of the strip's index path: from here on the editor carries the filter.
    const auto choice = choiceOfIndexPath(indexPath);
    if (choice.filter && choice.filter->identifier())
        tapIndexs_.push_back(*choice.filter->identifier());
    // Select before loading the sliders: setBSCSlider and setRGBSlider read the parameters of the
    // selected filter, so the other order would show the previous filter's values. setMenuType(0)
    // closes an open panel.
    renderSession_->select(choice);
    setMenuType(0);
    setBSCSlider();
    setRGBSlider();
    return renderChoice(choice);
}

void NewMainViewController::filterScrollViewDidSelectSetting() {
    if (auto order = NewFilterOrderViewController::instantiateFromStoryboard())
        presentViewController(order, true);
}

// Writes only the value of the slider that was touched, through a reference into the session, and
// renders again. The cases follow NewMainHSVView::Tag. The first three values are stored eased,
// which setBSCSlider undoes with sliderPositionForValue; bihada is stored as it stands, so it goes
// back to the slider unconverted.
void NewMainViewController::hsvViewDidChangeValue(ui::Slider& slider) {
    auto& params = renderSession_->colorParamsForSelectedFilter();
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
    renderSelection();
}

void NewMainViewController::rgbViewDidChangeValue(ui::Slider& slider) {
    auto& params = renderSession_->colorParamsForSelectedFilter();
    // The eased gain is stored, not the slider's position, so setRGBSlider has to convert it back
    // with gainPositionForValue. The cases follow NewMainRGBView::Tag.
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
    renderSelection();
}

void NewMainViewController::setBSCSlider() {
    // The panel gets the positions that give the stored values, so the next touch eases
    // from where the user left off instead of easing the stored value again.
    if (const auto* params = selectedColorParams())
        menuHSVView_->setSliderValuesWithBright(
            ColorParams::sliderPositionForValue(params->brightness()),
            ColorParams::sliderPositionForValue(params->saturation()),
            ColorParams::sliderPositionForValue(params->contrast()), params->bihada());
    else
        menuHSVView_->setSliderValuesWithBright(0, 0, 0, 0);
}

// With no stored parameters a default ColorParams goes through the same conversion, so the sliders
// show its positions. It is declared outside the if because params may point at it until the end.
void NewMainViewController::setRGBSlider() {
    const ColorParams fresh;
    const auto* params = selectedColorParams();
    if (!params)
        params = &fresh;
    menuRGBView_->setSliderValuesWithRed(ColorParams::gainPositionForValue(params->red()),
                                         ColorParams::gainPositionForValue(params->green()),
                                         ColorParams::gainPositionForValue(params->blue()));
}

// Neither this handler nor applyBlurEffect passes anything on, as renderChoice reads the current
// frame and blur settings from the panels themselves.
void NewMainViewController::frameMenuViewDidChangeIndex(NewMainFrameView&) {
    renderSelection();
}

void NewMainViewController::applyBlurEffect(unsigned) {
    renderSelection();
}

void NewMainViewController::pressMenuButton(const std::shared_ptr<ui::Button>& sender) {
    if (!sender)
        return;
    const auto tag = static_cast<unsigned>(sender->tag());
    // Index 0 is a filler, so that a tag from 1 to 4 indexes the array directly; the range check
    // below keeps other tags out of it.
    static constexpr UsageEvent kStamps[] = {
        UsageEvent{}, UsageEvent::EditorFrameTapped, UsageEvent::EditorBlurTapped,
        UsageEvent::EditorRGBTapped, UsageEvent::EditorHSVTapped};
    // A press on the blur, RGB or colour button arms that panel's stamps again, so each opening
    // can be stamped anew.
    switch (tag) {
        case 2:
            menuBlurView_->setBlurMenuDispFlg(true);
            break;
        case 3:
            menuRGBView_->setRgbMenuDispFlg(true);
            break;
        case 4:
            menuHSVView_->setAdjustmentMenuDispFlg(true);
            break;
        default:
            break;
    }
    if (tag >= 1 && tag <= 4)
        ports_->log->stamp(kStamps[tag], Json());
    setMenuType(tag);
}

// Opens, swaps or closes panels. The open one, if any, is first deselected and faded out. Then a
// valid type other than the open one is shown, while 0, the open type itself or a number beyond
// the list ends in the closed state. With panel 3 open, type 3 closes it and type 1 replaces it
// with panel 1.
void NewMainViewController::setMenuType(unsigned type) {
    if (const unsigned k = currentSelectedMenuButtonIndex_; k > 0 && k <= menuViews_.size()) {
        menuButtons_[k - 1]->setSelected(false);
        hideMenuView(menuViews_[k - 1], true);
    }
    if (type != 0 && type != menuType_ && type <= menuViews_.size()) {
        menuType_ = currentSelectedMenuButtonIndex_ = type;
        for (std::size_t i = 0; i < menuViews_.size(); ++i) {
            if (i + 1 == type) {
                menuButtons_[i]->setSelected(true);
                showMenuView(menuViews_[i], false);
            } else {
                // The panel that began to fade out above is hidden at once here, so it does not
                // overlap the one being shown.
                menuButtons_[i]->setSelected(false);
                menuButtons_[i]->setUserInteractionEnabled(true);
                hideMenuView(menuViews_[i], false);
            }
        }
        // The blur panel's tap recognizer is switched off here while another panel is open;
        // closing the panels, below, turns it on again.
        menuBlurView_->setTapRecognizerEnabled(type == 2);
        return;
    }
    menuType_ = currentSelectedMenuButtonIndex_ = 0;
    menuBlurView_->setTapRecognizerEnabled(true);
}

// Places the panel's lower edge 4 points above the menu bar: with the bar at 518, a panel 134 high
// goes to y = 518 - 134 - 4 = 380. A panel that is not hidden is left as it is.
void NewMainViewController::showMenuView(const std::shared_ptr<ui::View>& panel, bool animated) {
    if (!panel->isHidden())
        return;
    auto frame = panel->frame();
    frame.origin.y = menuView_->frame().origin.y - frame.size.height - 4;
    if (animated) {
        panel->setHidden(false);
        ui::View::animateWithDuration(0.1, 0, ui::ViewAnimationOptionCurveEaseOut, [panel, frame] {
            panel->setFrame(frame);
            panel->setAlpha(1);
        });
    } else {
        panel->setFrame(frame);
        panel->setAlpha(1);
        panel->setHidden(false);
    }
}

// The hidden position is 24 points lower than the shown one: with the bar at 518, a panel 134 high
// goes from 380 to 404 while its alpha drops to 0.
void NewMainViewController::hideMenuView(const std::shared_ptr<ui::View>& panel, bool animated) {
    if (panel->isHidden())
        return;
    auto frame = panel->frame();
    frame.origin.y = menuView_->frame().origin.y - frame.size.height + 20;
    // The panel is marked hidden only when the animation ends, as doing so now would cut the fade
    // short. The blocks hold the panel by shared pointer, so it lives until they have run.
    if (animated) {
        ui::View::animateWithDuration(
            0.1, 0, ui::ViewAnimationOptionCurveEaseIn,
            [panel, frame] {
                panel->setFrame(frame);
                panel->setAlpha(0);
            },
            [panel](bool) {
                // A panel shown again meanwhile stays.
                if (panel->alpha() == 0)
                    panel->setHidden(true);
            });
    } else {
        panel->setFrame(frame);
        panel->setAlpha(0);
        panel->setHidden(true);
    }
}
