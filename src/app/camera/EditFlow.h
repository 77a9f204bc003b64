#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/service/LRVAlbumLibraryManagerDelegate.h"
#include "platform/graphics/Image.h"

class CameraGuidance;
class EditFilters;
class SignedInMember;
class UsageLogPort;
class WindowOverlay;
struct CameraPorts;

// What the edit screen decides besides the look: the question before a filter that is not
// on the device is downloaded, the way to a filter an incentive unlocks (do the action, sign
// up first, or the seller's shop), the pop-up after each appearance, and the way out (Finish:
// the full render, the save to the photo library and the share screen; the save before an
// incentive leaves; Back). The photo library answers this flow's own save with the photo; it
// tells the flow of any other answer (it is its delegate while the screen shows).
//
// Main thread only. The screen owns the flow; the flow holds the screen weakly.
class EditFlow : public std::enable_shared_from_this<EditFlow>,
                 public LRVAlbumLibraryManagerDelegate {
  public:
    static constexpr const char* kFilterGuidanceKey = "KEY_SHOW_GUIDANCE_FILTER";
    static constexpr int kFilterGuidance = 5;

    // A filter alert the service has due: its picture and the text in the user's language.
    struct FilterAlert {
        std::string imageURL;
        std::optional<std::string> title;
        std::optional<std::string> message;
    };

    // The rest of the application around the editor.
    class Host {
      public:
        virtual ~Host() = default;
        // The signed-in member has answered the shop questionnaire.
        virtual bool answeredShopQuestionnaire() = 0;
        virtual bool isOnline() = 0;
        virtual std::optional<FilterAlert> dueFilterAlert() = 0;
        // The picture at `url`: at once when cached, else on a later main turn (none on
        // failure); `done` runs once either way.
        virtual void loadImage(const std::string& url,
                               std::function<void(const std::optional<graphics::Image>&)> done) = 0;
        // Whether `identifier` is a seller the application knows.
        virtual bool isSeller(std::int64_t identifier) = 0;
        virtual void openSeller(std::int64_t identifier) = 0;
        // The friends tab opens with its friend search.
        virtual void forceFriendSearch() = 0;
        // The sign-up flow about to open is noted as started from a filter incentive.
        virtual void noteSignUpFromIncentive() = 0;
        // One significant event for the rating prompt.
        virtual void noteSignificantEvent() = 0;
        // The user-status count of saved photos.
        virtual void countUpSave() = 0;
    };

    // The photo library.
    class Album {
      public:
        virtual ~Album() = default;
        virtual void setDelegate(const std::shared_ptr<LRVAlbumLibraryManagerDelegate>& d) = 0;
        virtual bool isAccessable() = 0;
        // The user refused the application the saved photos.
        virtual bool isNotAuthorized() = 0;
        // How an own save went, with the photo that was saved.
        using Saved = std::function<void(bool saved, const graphics::Image& photo)>;
        // Saves to the application's album; `saved` once it is written or failed, unless the
        // library answered another delegate meanwhile. A refusal goes to the delegate.
        virtual void saveImage(const graphics::Image& image, Saved saved) = 0;
        // Writes to the saved photos; `done` with whether it went.
        virtual void writeToSavedPhotos(const graphics::Image& image,
                                        std::function<void(bool written)> done) = 0;
    };

    // Alerts over the screen.
    class Dialogs {
      public:
        struct Button {
            std::string title;
            // Laid out as the alert's cancel button.
            bool cancel = false;
            std::function<void()> tapped;
        };
        struct Alert {
            std::optional<std::string> title;
            std::string message;
            std::optional<graphics::Image> topImage;
            std::vector<Button> buttons;
        };
        virtual ~Dialogs() = default;
        virtual void alert(const Alert& alert) = 0;
        // The "saved" notice that closes by itself.
        virtual void savedNotice() = 0;
    };

    // What the screen carries out.
    class Screen {
      public:
        virtual ~Screen() = default;
        // The full-size render of the current look; the block gets it on a later main turn.
        virtual void editImageWithSelection(
            std::function<void(const graphics::Image&)> completeHandler) = 0;
        // The display name of the selected filter ("" when it has none).
        virtual std::string selectedFilterName() const = 0;
        virtual void setTouchable(bool touchable) = 0;
        virtual void pushShareViewController(const graphics::Image& photo) = 0;
        // Back to the camera, the photo dropped.
        virtual void discardAndGoBack() = 0;
        // Leaving the camera scene for the timeline tab, or for the friends tab.
        virtual void transScreenTimeLineForIncentive() = 0;
        virtual void transScreenSearchFriendsForIncentive() = 0;
        // The sign-up flow over the editor: Facebook's or Twitter's own for the codes 4 and
        // 5, else the welcome; `then` once it closes (none: nothing after).
        virtual void showSignUp(long code, std::function<void()> then) = 0;
    };

    explicit EditFlow(const CameraPorts& ports);

    void start(std::weak_ptr<Screen> screen);
    // The photo library reports here while the screen shows.
    void willAppear();
    // After every appearance: the filter guidance the first time, later at most one due
    // filter alert (shown only with its picture address and a message).
    void appeared();

    // --- The strip's questions ---
    void filterScrollViewDidAskDownload(long section, std::function<void()> withCompleteHandler,
                                        std::function<void()> cancelHandler);
    void filterScrollViewDidAskGetIncentive(long section);
    // The seller's shop page when `identifier` names a known seller, else the try-again error.
    void moveSceneToFiltersLimitedPageWithUserIdentifier(std::optional<std::int64_t> identifier);
    // The sign-up flow over the editor, noted as started from a filter incentive.
    void transScreenWelcomeForIncentive();

    // --- Finish, save and back ---
    void pressFinishButton();
    void gotoShareViewController();
    // Renders and writes to the saved photos, then runs the block (not when the library
    // may not be used).
    void saveImage(std::function<void()> block);
    void pressBackButton();
    void popupWarningOnNoAccessToLocalLibrary();
    void succeedToSaveImageToAlbumLibraryWithURL(const std::string& assetURL) override;
    void failedToSaveImageToAlbumLibraryWithError(const foundation::Error& error) override;
    void accessAlbumLibraryDenied() override;

  private:
    // An incentive's OK: save the photo when the library allows, then leave for the goal's
    // tab; for a device-only user the sign-up flow first.
    void leaveForIncentive(int goal);
    void signUpForIncentive(long code, int goal);
    void setPopupWhenDidAppear();
    void stampSaved(bool done);
    // The own save's answer.
    void photoSaved(bool saved, const graphics::Image& photo);
    bool isDeviceOnly() const;
    void alertOK(const std::string& message);
    std::shared_ptr<Screen> screen() const { return screen_.lock(); }

    std::shared_ptr<EditFilters> filters_;
    std::shared_ptr<Host> host_;
    std::shared_ptr<Album> album_;
    std::shared_ptr<Dialogs> dialogs_;
    std::shared_ptr<WindowOverlay> overlay_;
    std::shared_ptr<CameraGuidance> guidance_;
    std::shared_ptr<SignedInMember> member_;
    std::shared_ptr<UsageLogPort> log_;
    std::weak_ptr<Screen> screen_;
};
