/*
 * Puts the questions and results around a post into localized alerts and overlay messages. A
 * question returns at once, and the user's choice comes back later through the callbacks tied to
 * the alert's buttons. Notices and errors are only shown and report nothing back. No state is kept
 * between calls.
 */
#include "app/timeline/PostAlerts.h"

#include <utility>

#include "app/support/ErrorManager.h"
#include "app/uikit/KVTCustomAlertView.h"
#include "platform/foundation/Localization.h"
#include "platform/ui/ProgressOverlay.h"

namespace {

// The custom alert over a black mask.
constexpr unsigned long kAlertsBlackMask = 1;

}  // namespace

void PostAlerts::confirm(PostThread::Confirmation confirmation, std::function<void()> ok,
                         std::function<void()> cancel) {
    // Title, message and confirming button of each question, in the order of its kinds.
    static constexpr const char* kTexts[][3] = {
        {"SNS_POST_ACTIONSHEET_BUTTON_4", "SNS_POST_ACTIONSHEET_DELETE_MESSAGE",
         "SNS_POST_ACTIONSHEET_DELETE_OK"},
        {"SNS_POST_ACTIONSHEET_BUTTON_2", "SNS_POST_ACTIONSHEET_ALERT_MESSAGE",
         "SNS_POST_ACTIONSHEET_ALERT_OK"},
        {"SNS_POST_ACTIONSHEET_BUTTON_6", "SNS_COMMENT_ACTIONSHEET_DELETE_MESSAGE",
         "SNS_POST_ACTIONSHEET_DELETE_OK"},
        {"SNS_POST_ACTIONSHEET_BUTTON_5", "SNS_POST_ACTIONSHEET_COMMENT_ALERT_MESSAGE",
         "SNS_POST_ACTIONSHEET_ALERT_OK"}};
    // The question's numeric value is the row index and is not range-checked, so a new kind needs
    // its row at the same position. Value 2, for example, takes the third row, the deletion of a
    // comment.
    const auto& [title, message, okTitle] = kTexts[static_cast<int>(confirmation)];
    auto alert = KVTCustomAlertView::alertViewWithTitle(foundation::localizedString(title),
                                                        foundation::localizedString(message));
    // Stays empty when the caller passed no cancel callback. Wrapping an empty function would give
    // a handler that throws as soon as the button is pressed.
    KVTCustomAlertView::Handler onCancel;
    if (cancel)
        onCancel = [cancel = std::move(cancel)](KVTCustomAlertView&) { cancel(); };
    alert->addCancelButtonWithTitle(foundation::localizedString("ACTION_SHEET_MENU_CANCEL"),
                                    std::move(onCancel));
    // Unlike cancel, ok is called without a check and must not be empty.
    alert->addButtonWithTitle(foundation::localizedString(okTitle),
                              [ok = std::move(ok)](KVTCustomAlertView&) { ok(); });
    alert->showWithMaskType(kAlertsBlackMask);
}

void PostAlerts::showNotice(PostThread::Notice notice) {
    ui::ProgressOverlay::showSuccessWithStatus(foundation::localizedString(
        notice == PostThread::Notice::PostDeleted    ? "SNS_POST_ACTIONSHEET_DELETE_COMPLETE"
        : notice == PostThread::Notice::PostReported ? "SNS_POST_ACTIONSHEET_ALERT_COMPLETE"
                                                     : "SNS_COMMENT_ACTIONSHEET_ALERT_COMPLETE"));
}

void PostAlerts::showError(const foundation::Error& error) {
    ui::ProgressOverlay::showErrorWithStatus(
        ErrorManager::getErrorMessage(ErrorManager::getErrorCode(error)));
}
