/*
 * Turns a render request into two jobs, a preview from the working copy and a whole render from
 * the photo, both built from the settings held at that moment. The source must be set and the
 * working copy made before render does anything. Pictures come back on the renderer's thread, are
 * posted to the main thread, and show then decides by request number whether to display them. The
 * final render shares the job building but hands its picture to the caller instead of the display.
 */
#include "app/camera/EditRenderSession.h"

#include <utility>

#include "app/uikit/UIImage+alpha.h"
#include "platform/graphics/Context.h"

EditRenderSession::EditRenderSession(Ports ports) : ports_(std::move(ports)) {}

void EditRenderSession::setSource(Image original) {
    original_ = original && !original->empty() ? std::move(original) : nullptr;
    // The turned pictures are keyed by angle alone, so a new photo at the same angle would
    // otherwise get the old photo's copies. The working copy stays until makeWorkingCopy runs, so
    // call that after each new source.
    turned_ = {};
    if (!original_)
        small_.reset();
}

void EditRenderSession::makeWorkingCopy() {
    turned_ = {};
    small_ = original_ ? std::make_shared<const graphics::Image>(original_->resized(
                             kWorkingSide, kWorkingSide, graphics::InterpolationQuality::High))
                       : nullptr;
}

const ColorParams* EditRenderSession::selectedColorParams() const {
    if (!selected_)
        return nullptr;
    auto it = colorSettings_.find(selected_->key.identifier);
    return it == colorSettings_.end() ? nullptr : &it->second;
}

ColorParams& EditRenderSession::colorParamsForSelectedFilter() {
    // The lookup inserts an entry when there is none, and from then on jobs for that selection
    // carry colour settings.
    return colorSettings_[selected_ ? selected_->key.identifier : -1];
}

EditRenderSession::Job EditRenderSession::makeJob(Image source, const Choice& choice, bool preview,
                                                  float blurSizeScale) const {
    Job job;
    job.source = std::move(source);
    job.choice = choice;
    // The colours are the strip's selection's, whichever look is rendered.
    if (const auto* params = selectedColorParams())
        job.color = *params;
    if (!preview) {
        job.blur = blur_;
        job.frame = frame_;
    }
    job.blurSizeScale = blurSizeScale;
    job.rotation = rotation_;
    job.preview = preview;
    return job;
}

std::pair<EditRenderSession::Image, EditRenderSession::Image> EditRenderSession::turnedSources() {
    if (rotation_ == 0)
        return {small_, original_};
    // One angle is kept: going from 90 to 180 and back to 90 turns both pictures three times.
    if (turned_.rotation != rotation_ || !turned_.small || !turned_.full) {
        turned_.rotation = rotation_;
        turned_.small = std::make_shared<const graphics::Image>(
            alpha::rotateImageWithAngle(*small_, rotation_));
        turned_.full = std::make_shared<const graphics::Image>(
            alpha::rotateImageWithAngle(*original_, rotation_));
    }
    return {turned_.small, turned_.full};
}

bool EditRenderSession::render() {
    return selected_ ? render(*selected_) : render(Choice{});
}

bool EditRenderSession::render(const Choice& choice) {
    if (!original_ || !small_)
        return false;
    auto& renderer = *ports_.renderer;
    // Must come before the two enqueue calls, or it would drop this request's own jobs.
    renderer.cancelAll();
    auto [small, full] = turnedSources();
    // The handlers run on the worker: they only hand the picture to the main thread, where
    // the request's number decides whether it is still wanted.
    auto request = std::make_shared<Request>();
    // Cancelling cannot recall a picture already posted to the main thread. If one from request 4
    // is waiting when request 5 starts, show finds 4 != 5 and drops it.
    request->number = ++request_;
    std::weak_ptr<EditRenderSession> weak = weak_from_this();
    auto toMain = ports_.toMain;

    renderer.enqueue(makeJob(small, choice, true, 1), [weak, request, toMain](const Image& image) {
        // This check on the worker spares a needless post; fullRenderShown covers the pictures
        // already posted.
        if (request->fullRenderDone.load() || !image)
            return;
        toMain([weak, request, image] {
            if (auto session = weak.lock())
                session->show(image, request, false);
        });
    });
    renderer.enqueue(makeJob(full, choice, false, 1), [weak, request, toMain](const Image& image) {
        request->fullRenderDone.store(true);
        if (!image)
            return;
        toMain([weak, request, image] {
            if (auto session = weak.lock())
                session->show(image, request, true);
        });
    });
    return true;
}

void EditRenderSession::show(const Image& image, const std::shared_ptr<Request>& request,
                             bool full) {
    if (request->number != request_)
        return;
    // A preview that arrives after its own full render is on screen is dropped.
    if (!full && request->fullRenderShown)
        return;
    request->fullRenderShown = request->fullRenderShown || full;
    if (ports_.display)
        ports_.display(*image);
}

void EditRenderSession::renderFinal(const graphics::Image& original, const Choice& choice,
                                    std::function<void(const graphics::Image&)> done) {
    ports_.renderer->cancelAll();
    // Turned first, since the blur scale uses the turned width: 1280 pixels give 1280 × 0.5 / 320
    // = 2.
    auto source = std::make_shared<const graphics::Image>(
        rotation_ != 0 ? alpha::rotateImageWithAngle(original, rotation_) : original);
    // The blur strength was chosen on the photo view: scaled to the photo's width.
    const float scale = static_cast<float>(source->width() * 0.5 / kBlurViewWidth);
    auto toMain = ports_.toMain;
    ports_.renderer->renderNow(makeJob(source, choice, false, scale),
                               [toMain, done](const Image& rendered) {
                                   // Without a picture the caller's block is never run.
                                   if (!rendered || !done)
                                       return;
                                   toMain([done, rendered] { done(*rendered); });
                               });
}
