/*
 * Takes a still from the session's camera source on a background queue and delivers the outcome on
 * the main queue, holding the session only weakly between calls.
 */
#include "platform/media/StillImageOutput.h"

#include "platform/foundation/Dispatch.h"
#include "platform/media/CaptureDevice.h"
#include "platform/media/CaptureSession.h"

namespace media {

bool StillImageOutput::hasVideoConnection() const {
    auto session = session_.lock();
    return session && session->input();
}

bool StillImageOutput::isConnectionActive() const {
    auto session = session_.lock();
    return session && session->input() && session->isRunning();
}

void StillImageOutput::captureStillImageAsynchronously(Completion completion) {
    // Locked here so that the session outlives the check and the source lookup below;
    // isConnectionActive gives up its own lock on returning.
    auto session = session_.lock();
    if (!isConnectionActive()) {
        foundation::Error error(
            kCameraErrorDomain, kCameraNotRunning,
            {{foundation::kLocalizedDescriptionKey, "no active video connection"}});
        foundation::dispatch::main([completion = std::move(completion), error] {
            if (completion)
                completion(std::nullopt, error);
        });
        return;
    }
    auto source = session->input()->source();
    // The job captures the source, not this object or the session. It is mutable because it moves
    // the completion on to the main queue.
    foundation::dispatch::global([source, completion = std::move(completion)]() mutable {
        foundation::Error error;
        auto jpeg = source->captureStill(&error);
        std::optional<foundation::Error> failure;
        // No data and an error without a domain leaves `failure` empty, so the completion gets
        // neither.
        if (!jpeg && !error.domain.empty()) {
            failure = error;
        }
        foundation::dispatch::main(
            [completion = std::move(completion), jpeg = std::move(jpeg), failure] {
                if (completion)
                    completion(jpeg, failure);
            });
    });
}

}  // namespace media
