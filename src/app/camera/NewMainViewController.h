#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "app/camera/ColorParams.h"
#include "app/camera/EditFlow.h"
#include "app/camera/EditRenderSession.h"
#include "app/camera/NewMainBlurView.h"
#include "app/camera/NewMainFrameView.h"
#include "app/camera/NewMainHSVView.h"
#include "app/camera/NewMainRGBView.h"
#include "app/camera/StaticFilterThumbnailsDelegate.h"
#include "app/uikit/BaseViewController.h"
#include "platform/graphics/Image.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/ScrollView.h"

namespace foundation {
class OperationQueue;
}
namespace ui {
class Button;
class ImageView;
class Slider;
}  // namespace ui
class FilterOperationRenderer;
class StaticFilterThumbnailsView;
struct CameraPorts;

// The edit screen. The camera screen and the camera-roll picker hand it the square
// 640 × 640 photo to edit; the user picks a filter and variant in the strip and adjusts
// colours. Every change shows a 90 × 90 preview first, then the full render; only the
// newest request's images reach the photo. Its prompts and its way out are decided by its
// `EditFlow`.
class NewMainViewController : public BaseViewController,
                              public StaticFilterThumbnailsDelegate,
                              public NewMainFrameViewDelegate,
                              public NewMainBlurViewDelegate,
                              public NewMainRGBViewDelegate,
                              public NewMainHSVViewDelegate,
                              public EditFlow::Screen,
                              public ui::ScrollViewDelegate {
  public:
    static constexpr const char* kStoryboardName = "EditStoryboard";
    static constexpr const char* kIdentifier = "NewMainView";
    static constexpr int kWorkingSide = EditRenderSession::kWorkingSide;

    explicit NewMainViewController(const CameraPorts& ports);
    ~NewMainViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    bool prefersStatusBarHidden() const override { return true; }

    const graphics::Image& originalImage() const;
    void setOriginalImage(const graphics::Image& image);
    // The camera screen opened it (with a shot or a photo from the system picker).
    bool fromCamera() const { return fromCamera_; }
    void setFromCamera(bool fromCamera) { fromCamera_ = fromCamera; }

    // --- Rendering ---
    bool processImageWithFilter(const ui::IndexPath& indexPath);
    void fetchProcessingImage();
    int rotateValue() const { return renderSession_->rotation(); }
    const std::shared_ptr<const graphics::Image>& smallImage() const {
        return renderSession_->workingCopy();
    }
    foundation::OperationQueue& operationQueue();
    // The number of the newest render request; images of older ones are dropped.
    std::uint64_t renderRequest() const { return renderSession_->request(); }
    // The picked filter, resolved when the strip reports it.
    const std::optional<EditRenderSession::Choice>& selectedFilter() const {
        return renderSession_->selected();
    }

    // --- The strip ---
    bool filterScrollViewDidSelectFilter(const ui::IndexPath& indexPath) override;
    void filterScrollViewDidAskDownload(const ui::IndexPath& indexPath,
                                        std::function<void()> withCompleteHandler,
                                        std::function<void()> cancelHandler) override {
        flow_->filterScrollViewDidAskDownload(indexPath.section, std::move(withCompleteHandler),
                                              std::move(cancelHandler));
    }
    void filterScrollViewDidAskGetIncentive(const ui::IndexPath& indexPath) override {
        flow_->filterScrollViewDidAskGetIncentive(indexPath.section);
    }
    void filterScrollViewDidSelectSetting() override;
    // Leaving the camera scene after an incentive prompt: to the timeline tab, or to the
    // friends tab (its friend search forced open by the flow).
    void transScreenTimeLineForIncentive() override;
    void transScreenSearchFriendsForIncentive() override;
    void showSignUp(long code, std::function<void()> then) override;

    // --- Finish, save and back ---
    void pressFinishButton() { flow_->pressFinishButton(); }
    void pressBackButton() { flow_->pressBackButton(); }
    void saveImage(std::function<void()> block) { flow_->saveImage(std::move(block)); }
    // The full-size render of the current look, synchronously on the calling thread; the
    // block gets the image on a later main turn.
    void editImageWithOriginalImage(const graphics::Image& image, const ui::IndexPath& indexPath,
                                    std::function<void(const graphics::Image&)> completeHandler);
    void editImageWithSelection(
        std::function<void(const graphics::Image&)> completeHandler) override;
    // The display name of the selected filter ("" when it has none).
    std::string selectedFilterName() const override;
    void setTouchable(bool touchable) override;
    void pushShareViewController(const graphics::Image& photo) override;
    void discardAndGoBack() override;
    // The screen waits for its photo to be rendered and saved: it takes no touches meanwhile.
    bool isProcessingSavePhoto() { return !view()->isUserInteractionEnabled(); }
    const std::shared_ptr<EditFlow>& flow() const { return flow_; }

    // --- The panels ---
    void frameMenuViewDidChangeIndex(NewMainFrameView& frameView) override;
    void applyBlurEffect(unsigned blurType) override;

    // --- The menu bar: 0 no panel, 1 frame, 2 blur, 3 RGB, 4 colour sliders ---
    unsigned menuType() const { return menuType_; }
    void setMenuType(unsigned type);
    unsigned currentSelectedMenuButtonIndex() const { return currentSelectedMenuButtonIndex_; }
    void pressMenuButton(const std::shared_ptr<ui::Button>& sender);
    void menuCanselTapHandler() { setMenuType(0); }
    void showMenuView(const std::shared_ptr<ui::View>& panel, bool animated);
    void hideMenuView(const std::shared_ptr<ui::View>& panel, bool animated);
    const std::vector<std::shared_ptr<ui::Button>>& menuButtons() const { return menuButtons_; }
    const std::vector<std::shared_ptr<ui::View>>& menuViews() const { return menuViews_; }
    std::shared_ptr<NewMainFrameView> menuFrameView() const { return menuFrameView_; }
    std::shared_ptr<NewMainBlurView> menuBlurView() const { return menuBlurView_; }
    std::shared_ptr<NewMainRGBView> menuRGBView() const { return menuRGBView_; }
    std::shared_ptr<NewMainHSVView> menuHSVView() const { return menuHSVView_; }

    // --- Colour settings, per filter ---
    void hsvViewDidChangeValue(ui::Slider& slider) override;
    void rgbViewDidChangeValue(ui::Slider& slider) override;
    // Load the panels from the selected filter's record (the slider positions that give
    // the stored values).
    void setBSCSlider();
    void setRGBSlider();
    // The record of the strip's selected filter (none before a change).
    const ColorParams* selectedColorParams() const;
    std::size_t colorSettingsCount() const { return renderSession_->colorSettingsCount(); }

    const std::vector<std::int64_t>& tapIndexs() const { return tapIndexs_; }
    bool isFirstTimeShown() const { return isFirstTimeShown_; }

    std::shared_ptr<StaticFilterThumbnailsView> filtersScrollView() const {
        return filtersScrollView_;
    }
    std::shared_ptr<StaticFilterThumbnailsView> cheatingScrollView() const {
        return cheatingScrollView_;
    }
    std::shared_ptr<ui::ImageView> imageView() const { return imageView_; }
    std::shared_ptr<ui::View> bgView() const { return bgView_; }
    std::shared_ptr<ui::View> photoScreenView() const { return photoScreenView_; }
    std::shared_ptr<ui::View> filterThumbnailAreaView() const { return filterThumbnailAreaView_; }
    std::shared_ptr<ui::Button> finishButton() const { return finishButton_; }
    std::shared_ptr<ui::Button> cameraBackButton() const { return cameraBackButton_; }
    std::shared_ptr<ui::Button> albumBackButton() const { return albumBackButton_; }
    std::shared_ptr<ui::View> menuView() const { return menuView_; }
    std::shared_ptr<ui::View> menuBgView() const { return menuBgView_; }

  protected:
    // Puts a render that is still wanted on the photo (main thread).
    virtual void displayRenderedImage(const graphics::Image& image);

  private:
    void buildViews();
    void buildMenu();
    void configuateNavigationBar();
    // The filter and variant of a filter index path, looked up in the shared list (the one
    // place the editor turns an index path into a filter).
    EditRenderSession::Choice choiceOfIndexPath(const ui::IndexPath& indexPath) const;
    // The blur and frame panels' state into the session, then a render of `choice`.
    bool renderChoice(const EditRenderSession::Choice& choice);
    // The strip's selection again, after a change of the panels.
    bool renderSelection();

    std::shared_ptr<FilterOperationRenderer> renderer_;
    std::shared_ptr<EditRenderSession> renderSession_;
    // What the screen, its strip and its panels reach outside the feature.
    std::shared_ptr<const CameraPorts> ports_;
    std::shared_ptr<EditFlow> flow_;
    bool fromCamera_ = false;
    bool isFirstTimeShown_ = false;
    std::vector<std::int64_t> tapIndexs_;

    std::shared_ptr<StaticFilterThumbnailsView> filtersScrollView_;
    std::shared_ptr<StaticFilterThumbnailsView> cheatingScrollView_;
    std::shared_ptr<ui::ImageView> imageView_;
    std::shared_ptr<ui::View> bgView_;
    std::shared_ptr<ui::View> photoScreenView_;
    std::shared_ptr<ui::View> filterThumbnailAreaView_;
    std::shared_ptr<ui::Button> finishButton_;
    std::shared_ptr<ui::Button> cameraBackButton_;
    std::shared_ptr<ui::Button> albumBackButton_;
    std::shared_ptr<ui::View> menuView_;
    std::shared_ptr<ui::View> menuBgView_;
    std::shared_ptr<ui::Button> menuFrameButton_;
    std::shared_ptr<ui::Button> menuBlurButton_;
    std::shared_ptr<ui::Button> menuRGBButton_;
    std::shared_ptr<ui::Button> menuHSVButton_;
    std::shared_ptr<NewMainFrameView> menuFrameView_;
    std::shared_ptr<NewMainBlurView> menuBlurView_;
    std::shared_ptr<NewMainRGBView> menuRGBView_;
    std::shared_ptr<NewMainHSVView> menuHSVView_;
    std::vector<std::shared_ptr<ui::Button>> menuButtons_;
    std::vector<std::shared_ptr<ui::View>> menuViews_;
    unsigned menuType_ = 0;
    unsigned currentSelectedMenuButtonIndex_ = 0;
    bool touchDownRecognizersAdded_ = false;
};
