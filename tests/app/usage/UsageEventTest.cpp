/*
 * Compares the named usage events with the event table in both directions. A hand-written switch
 * gives the expected action name and two flags of an event. A loop then turns each number from 0
 * to 500001 into an event, looks its code up through LRVLogEventCode, and requires that switch and
 * table agree on whether it exists and on what it holds. A final count catches table rows that the
 * loop did not reach. Adding, renaming or reflagging an event therefore takes the same change in
 * both places.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string_view>

#include "app/usage/LRVLogEventCode.h"
#include "app/usage/UsageEvent.h"

namespace {

struct Row {
    // Views a string literal, which lives as long as the program, so a Row can be returned by
    // value without owning text. The comparison is exact, so case, spelling and underscores all
    // matter.
    std::string_view actionName;
    // Expected result of isABTestEvent. Neither the event's name nor the ending of the action name
    // decides it, so it has to be looked up for each row.
    bool ab;
    // Expected result of isScreen. In this table a screen also has ab set; the pair false, true
    // does not occur.
    bool screen;
};

// What the event table must say of every named event, and nothing for any other value. The
// switch names each enumerator once (the build warns of one left out and fails on a value
// given twice), so an event named but not listed here does not compile.
// clang-format off
std::optional<Row> expected(UsageEvent event) {
    // There is deliberately no default branch to add: with one, the compiler would stop warning
    // about an enumerator that has no case, and the mistake would show only when the test runs.
    switch (event) {
        // Has the code 100, as the last test states, and ab set although it is neither a tap nor a
        // screen.
        case UsageEvent::DownloadTracking:
            return Row{"download_tracking", true, false};
        // Both flags are false, yet the event is named. Whether an event exists depends on its
        // action name alone, so a row like this still counts towards the table size.
        case UsageEvent::InstalledAppReport:
            return Row{"app_tracking", false, false};
        // The first of six screens in a row, each with both flags true and an action name ending
        // in _start. That ending is no rule: grid_register_start further down is not a screen.
        case UsageEvent::WallpapersShown:
            return Row{"oth_zavi_paper_start", true, true};
        case UsageEvent::OfficialNewsShown:
            return Row{"oth_off_news_start", true, true};
        case UsageEvent::ProfileShown:
            return Row{"user_prof_start", true, true};
        // The screen uses lrv_s2_, while most taps on the share screen further down use lrv_s_.
        // Searching for one prefix does not find the whole group.
        case UsageEvent::ShareShown:
            return Row{"lrv_s2_start", true, true};
        case UsageEvent::OtherTabShown:
            return Row{"oth_start", true, true};
        // The taps on this screen do not share its prefix; they stand much further down under
        // tuto_.
        case UsageEvent::WelcomeShown:
            return Row{"welcom_start", true, true};
        // Appears to the user but is not a screen. Alerts in this table have the screen flag false
        // even where the event name ends in Shown.
        case UsageEvent::TutorialCelebrityAlertShown:
            return Row{"tuto_celeb_alt", true, false};
        case UsageEvent::TutorialFollowTapped:
            return Row{"tuto_follow_btn", true, false};
        // In this menu the flags separate taps from outcomes: opening, tweeting, reporting and
        // cancelling have ab true, while sent, not sent and reported have it false. The menu on
        // profile posts below follows a different split.
        case UsageEvent::TimelinePostMenuOpened:
            return Row{"time_t_menu_btn", true, false};
        case UsageEvent::TimelinePostMenuTweetTapped:
            return Row{"time_t_menu_tw_btn", true, false};
        case UsageEvent::TimelinePostMenuTweetSent:
            return Row{"time_t_menu_tw_done_sta", false, false};
        case UsageEvent::TimelinePostMenuTweetNotSent:
            return Row{"time_t_menu_tw_fail_sta", false, false};
        case UsageEvent::TimelinePostMenuReportTapped:
            return Row{"time_t_menu_report_btn", true, false};
        case UsageEvent::TimelinePostReported:
            return Row{"time_t_menu_report_done_sta", false, false};
        case UsageEvent::TimelinePostMenuCancelled:
            return Row{"time_t_menu_cancel_btn", true, false};
        case UsageEvent::TimelineLikeTapped:
            return Row{"time_t_like_btn", true, false};
        case UsageEvent::TimelineLikersTapped:
            return Row{"time_t_like_view_btn", true, false};
        case UsageEvent::TimelineCommentTapped:
            return Row{"time_t_com_btn", true, false};
        // Ends in _view, not _btn, and is an event of its own beside time_t_com_btn, so opening
        // the comments and tapping the comment button are not interchangeable.
        case UsageEvent::TimelineCommentsOpened:
            return Row{"time_t_com_view", true, false};
        case UsageEvent::TimelineProfileTapped:
            return Row{"time_t_prof_btn", true, false};
        // Refreshing and loading more have ab false here, but the matching popu_p_ and popu_n_
        // rows have it true. Copying a load row from one list to another gives a wrong flag.
        case UsageEvent::TimelineRefreshed:
            return Row{"time_t_top_load_sta", false, false};
        case UsageEvent::TimelineMoreLoaded:
            return Row{"time_t_under_load_sta", false, false};
        // Three lists share the prefix popu_ and are told apart by the next letter: c for
        // celebrities, p for popular, n for new posts. One wrong letter names a valid event of
        // another list.
        case UsageEvent::CelebritiesFollowTapped:
            return Row{"popu_c_celeb_follow", true, false};
        case UsageEvent::CelebrityProfilePhotoCountTapped:
            return Row{"popu_c_photo_count_btn", true, false};
        case UsageEvent::CelebrityProfileFollowCountTapped:
            return Row{"popu_c_follow_count_btn", true, false};
        case UsageEvent::CelebrityProfileFollowerCountTapped:
            return Row{"popu_c_follower_count_btn", true, false};
        case UsageEvent::CelebritiesProfileTapped:
            return Row{"popu_c_prof_btn", true, false};
        case UsageEvent::PopularPhotoTapped:
            return Row{"popu_p_photo_click_btn", true, false};
        // Popular has a row for refreshing only, while new posts below has one for refreshing and
        // one for loading more.
        case UsageEvent::PopularRefreshed:
            return Row{"popu_p_top_load_sta", true, false};
        case UsageEvent::NewPostsPhotoTapped:
            return Row{"popu_n_photo_click_btn", true, false};
        case UsageEvent::NewPostsRefreshed:
            return Row{"popu_n_top_load_sta", true, false};
        case UsageEvent::NewPostsMoreLoaded:
            return Row{"popu_n_under_load_sta", true, false};
        // The number in the action name gives the kind of news entry, from 4 to 10 in this run.
        // Kinds 5, 6 and 7, the friends who joined, have ab false and the others true. Kind 11,
        // the mention, is listed far below.
        case UsageEvent::NewsFollowedYouTapped:
            return Row{"news_o_4_btn", true, false};
        case UsageEvent::NewsFacebookFriendJoinedTapped:
            return Row{"news_o_5_btn", false, false};
        case UsageEvent::NewsTwitterFriendJoinedTapped:
            return Row{"news_o_6_btn", false, false};
        case UsageEvent::NewsContactJoinedTapped:
            return Row{"news_o_7_btn", false, false};
        case UsageEvent::NewsCommentOnPostTapped:
            return Row{"news_o_8_btn", true, false};
        // Kinds 8 and 9 have a second row with _person_ for a tap on the users instead of the
        // entry. The two differ only in that part of the name.
        case UsageEvent::NewsCommentOnPostUsersTapped:
            return Row{"news_o_8_person_btn", true, false};
        case UsageEvent::NewsCommentLikedTapped:
            return Row{"news_o_9_btn", true, false};
        case UsageEvent::NewsCommentLikedUsersTapped:
            return Row{"news_o_9_person_btn", true, false};
        case UsageEvent::NewsPostMadePopularTapped:
            return Row{"news_o_10_btn", true, false};
        case UsageEvent::NewsRefreshed:
            return Row{"news_o_top_load_sta", false, false};
        // On this tab the flag goes by destination. Friends, settings, profile, official news,
        // rating and wallpapers have ab true; collage, album, both official accounts, Instagram
        // and the PC site have it false.
        case UsageEvent::OtherFindFriendsTapped:
            return Row{"oth_fri_btn", true, false};
        case UsageEvent::OtherSettingsTapped:
            return Row{"oth_etc_btn", true, false};
        case UsageEvent::OtherProfileTapped:
            return Row{"oth_prof_btn", true, false};
        case UsageEvent::OtherOfficialNewsTapped:
            return Row{"oth_off_news_btn", true, false};
        case UsageEvent::OtherCollageTapped:
            return Row{"oth_collage_btn", false, false};
        case UsageEvent::OtherAlbumTapped:
            return Row{"oth_album_btn", false, false};
        case UsageEvent::OtherOfficialFacebookTapped:
            return Row{"oth_off_fab_btn", false, false};
        case UsageEvent::OtherOfficialTwitterTapped:
            return Row{"oth_off_tw_btn", false, false};
        case UsageEvent::OtherRateAppTapped:
            return Row{"oth_eval_app_btn", true, false};
        case UsageEvent::OtherInstagramTapped:
            return Row{"oth_insta_shift_btn", false, false};
        case UsageEvent::OtherPCSiteTapped:
            return Row{"oth_pc_shift_btn", false, false};
        // The tap that leads to the wallpapers ends in _btn. The arrival there is the separate
        // screen event oth_zavi_paper_start, so one visit can involve both.
        case UsageEvent::OtherWallpapersTapped:
            return Row{"oth_zavi_paper_btn", true, false};
        case UsageEvent::OfficialNewsBackTapped:
            return Row{"oth_off_news_back_btn", true, false};
        case UsageEvent::OfficialNewsOpenTapped:
            return Row{"oth_off_news_open_btn", true, false};
        case UsageEvent::WallpapersBackTapped:
            return Row{"oth_zavi_paper_back_btn", true, false};
        // Choosing a wallpaper has ab false but saving it has ab true. The celebrity wallpapers
        // further down show the same split.
        case UsageEvent::WallpaperChosen:
            return Row{"oth_zavi_paper_choice_btn", false, false};
        case UsageEvent::WallpaperSaveTapped:
            return Row{"oth_zavi_paper_choice_save_btn", true, false};
        case UsageEvent::FindFriendsCloseTapped:
            return Row{"oth_fri_back_btn", true, false};
        // Easily confused with the Linked row below: Finished is oth_fri_fa_btn, Linked is
        // oth_fri_fa_fin_sta. The Twitter pair is built the same way with tw in place of fa.
        case UsageEvent::FindFriendsFacebookFinished:
            return Row{"oth_fri_fa_btn", true, false};
        case UsageEvent::FindFriendsTwitterFinished:
            return Row{"oth_fri_tw_btn", true, false};
        case UsageEvent::FindFriendsContactsTapped:
            return Row{"oth_fri_tel_btn", true, false};
        case UsageEvent::FindFriendsFacebookLinked:
            return Row{"oth_fri_fa_fin_sta", true, false};
        // A failed link has ab false and a successful one true, for Facebook and for Twitter. The
        // phone number has a success row only.
        case UsageEvent::FindFriendsFacebookLinkFailed:
            return Row{"oth_fri_fa_fail_sta", false, false};
        case UsageEvent::FindFriendsTwitterLinked:
            return Row{"oth_fri_tw_fin_sta", true, false};
        case UsageEvent::FindFriendsTwitterLinkFailed:
            return Row{"oth_fri_tw_fail_sta", false, false};
        case UsageEvent::FindFriendsPhoneVerified:
            return Row{"oth_fri_tel_fin_sta", true, false};
        // The action names run against the event names here: tapping the QR entry is qr_find, and
        // a code that was found is qr_search. Matching on the word would swap the two.
        case UsageEvent::FindFriendsQRCodeTapped:
            return Row{"oth_fri_qr_find_btn", true, false};
        case UsageEvent::QRCodeFound:
            return Row{"oth_fri_qr_search_btn", true, false};
        case UsageEvent::QRCodeBackTapped:
            return Row{"oth_fri_qr_back_btn", true, false};
        // The three steps of the ID search share oth_fri_id_ and end in find, send and follow, in
        // the order a user meets them.
        case UsageEvent::FindFriendsIDSearchTapped:
            return Row{"oth_fri_id_find_btn", true, false};
        case UsageEvent::IDSearchSent:
            return Row{"oth_fri_id_send_btn", true, false};
        case UsageEvent::IDSearchFollowTapped:
            return Row{"oth_fri_id_follow_btn", true, false};
        // Begins three blocks of the same shape for Twitter, Facebook and contacts, with tw, fa
        // and tel in the name. Each has invite, follow, unfollow and back, and in each only the
        // unfollow row has ab false.
        case UsageEvent::TwitterFriendInvited:
            return Row{"oth_fri_tw_find_inv_btn", true, false};
        case UsageEvent::TwitterFriendFollowed:
            return Row{"oth_fri_tw_find_fol_btn", true, false};
        case UsageEvent::TwitterFriendUnfollowed:
            return Row{"oth_fri_tw_find_unfol_btn", false, false};
        case UsageEvent::TwitterFriendsBackTapped:
            return Row{"oth_fri_tw_find_back_btn", true, false};
        case UsageEvent::FacebookFriendInvited:
            return Row{"oth_fri_fa_find_inv_btn", true, false};
        case UsageEvent::FacebookFriendFollowed:
            return Row{"oth_fri_fa_find_fol_btn", true, false};
        case UsageEvent::FacebookFriendUnfollowed:
            return Row{"oth_fri_fa_find_unfol_btn", false, false};
        case UsageEvent::FacebookFriendsBackTapped:
            return Row{"oth_fri_fa_find_back_btn", true, false};
        // Opening the invitation is this event. Sending it is ContactInvitationSent further down,
        // whose name has _search_invite_ in place of _find_inv_.
        case UsageEvent::ContactInviteOpened:
            return Row{"oth_fri_tel_find_inv_btn", true, false};
        case UsageEvent::ContactFollowed:
            return Row{"oth_fri_tel_find_fol_btn", true, false};
        case UsageEvent::ContactUnfollowed:
            return Row{"oth_fri_tel_find_unfol_btn", false, false};
        case UsageEvent::ContactsBackTapped:
            return Row{"oth_fri_tel_find_back_btn", true, false};
        // The prefix oth_my_ covers events named OwnPost, OwnProfile and also plain Profile, so it
        // does not tell which of these an event belongs to.
        case UsageEvent::OwnPostCloseTapped:
            return Row{"oth_my_back_btn", true, false};
        case UsageEvent::OwnProfilePhotoCountTapped:
            return Row{"oth_my_photo_view_btn", true, false};
        case UsageEvent::OwnProfileFollowersTapped:
            return Row{"oth_my_follower_view_btn", true, false};
        case UsageEvent::OwnProfileFollowsTapped:
            return Row{"oth_my_follow_view_btn", true, false};
        // From here the events are named Profile without Own, but the action names stay under
        // oth_my_.
        case UsageEvent::ProfileLikedPostsTapped:
            return Row{"oth_my_like_photo_btn", true, false};
        case UsageEvent::ProfileEditTapped:
            return Row{"oth_my_prof_edit_btn", true, false};
        // Leaving the editor and finishing it are two rows, so an edit that was given up can be
        // told from one that was completed.
        case UsageEvent::ProfileEditBackTapped:
            return Row{"oth_my_prof_edit_back_btn", true, false};
        case UsageEvent::ProfileEditDoneTapped:
            return Row{"oth_my_prof_edit_done_btn", true, false};
        // This event has the code 3160, which the last test uses as its example from inside the
        // range.
        case UsageEvent::ProfilePostOpened:
            return Row{"oth_my_photo_up_btn", true, false};
        case UsageEvent::ProfileLikersTapped:
            return Row{"oth_my_like_view_btn", true, false};
        case UsageEvent::ProfileLikeTapped:
            return Row{"oth_my_like_btn", true, false};
        case UsageEvent::ProfileCommentsOpened:
            return Row{"oth_my_com_btn", true, false};
        // Mirrors the post menu of the timeline with oth_my_menu_ in place of time_t_menu_, but
        // not its flags: the report tap and the cancel have ab false here and true there.
        case UsageEvent::ProfilePostMenuOpened:
            return Row{"oth_my_menu_btn", true, false};
        case UsageEvent::ProfilePostMenuTweetTapped:
            return Row{"oth_my_menu_tw_btn", true, false};
        case UsageEvent::ProfilePostMenuTweetSent:
            return Row{"oth_my_menu_tw_done_sta", false, false};
        case UsageEvent::ProfilePostMenuTweetNotSent:
            return Row{"oth_my_menu_tw_fail_sta", false, false};
        case UsageEvent::ProfilePostMenuReportTapped:
            return Row{"oth_my_menu_report_btn", false, false};
        case UsageEvent::ProfilePostReported:
            return Row{"oth_my_menu_report_done_sta", false, false};
        case UsageEvent::ProfilePostMenuCancelled:
            return Row{"oth_my_menu_cancel_btn", false, false};
        // Both directions have ab true here, whereas the unfollow rows of the three friend lists
        // above have it false.
        case UsageEvent::UserProfileFollowTapped:
            return Row{"oth_user_follow_btn", true, false};
        case UsageEvent::UserProfileUnfollowTapped:
            return Row{"oth_user_unfollow_btn", true, false};
        case UsageEvent::UserProfilePhotoCountTapped:
            return Row{"oth_user_photo_view_btn", true, false};
        case UsageEvent::UserProfileFollowersTapped:
            return Row{"oth_user_follower_view_btn", true, false};
        case UsageEvent::UserProfileFollowsTapped:
            return Row{"oth_user_follow_view_btn", true, false};
        // The one row among the oth_user_ names with ab false.
        case UsageEvent::UserProfileBannerTapped:
            return Row{"oth_user_banner_btn", false, false};
        case UsageEvent::SettingsBackTapped:
            return Row{"oth_etc_back_btn", true, false};
        // The entry to the filter order reached from the settings. The editor's own entry is
        // FilterOrderTapped, lrv_e2_filter_sort_btn, further down.
        case UsageEvent::SettingsFilterOrderTapped:
            return Row{"oth_etc_filter_btn", true, false};
        // Showing, hiding and moving a filter end in _on, _off and _move without the usual _btn,
        // so a rule that appends an ending would build the wrong name.
        case UsageEvent::FilterShownInStrip:
            return Row{"oth_etc_filter_on", true, false};
        case UsageEvent::FilterHiddenFromStrip:
            return Row{"oth_etc_filter_off", true, false};
        case UsageEvent::FilterMoved:
            return Row{"oth_etc_filter_move", true, false};
        // Begins five notification rows, all with ab false. The entry and the three switches use
        // oth_set_notice_, but the way back uses oth_etc_notice_.
        case UsageEvent::SettingsNotificationsTapped:
            return Row{"oth_set_notice_btn", false, false};
        case UsageEvent::NotificationsLikeSwitched:
            return Row{"oth_set_notice_like_btn", false, false};
        case UsageEvent::NotificationsCommentSwitched:
            return Row{"oth_set_notice_com_btn", false, false};
        case UsageEvent::NotificationsFollowSwitched:
            return Row{"oth_set_notice_follow_btn", false, false};
        case UsageEvent::NotificationsBackTapped:
            return Row{"oth_etc_notice_back_btn", false, false};
        case UsageEvent::SettingsLirvaneIDTapped:
            return Row{"oth_etc_id_btn", true, false};
        // The one row of the four about the ID under oth_set_; opening, going back and finishing
        // are under oth_etc_id_.
        case UsageEvent::LirvaneIDVisibilitySet:
            return Row{"oth_set_id_friend_btn", true, false};
        case UsageEvent::LirvaneIDBackTapped:
            return Row{"oth_etc_id_back_btn", true, false};
        case UsageEvent::LirvaneIDDone:
            return Row{"oth_etc_id_done_btn", true, false};
        // The five support rows of the settings all have ab false, including the way back.
        case UsageEvent::SettingsSupportTapped:
            return Row{"oth_etc_su_btn", false, false};
        case UsageEvent::SupportAppTapped:
            return Row{"oth_etc_su_app_btn", false, false};
        case UsageEvent::SupportTermsTapped:
            return Row{"oth_etc_su_terms_btn", false, false};
        case UsageEvent::SupportMailTapped:
            return Row{"oth_etc_su_mail_btn", false, false};
        case UsageEvent::SupportBackTapped:
            return Row{"oth_etc_su_back_btn", false, false};
        case UsageEvent::DeviceSettingsBackTapped:
            return Row{"oth_lrv_back_btn", false, false};
        // Has ab true although the ordinary settings have it false for the same entry. Among the
        // oth_lrv_ rows only this one and the two FAQ rows are true.
        case UsageEvent::DeviceSettingsNotificationsTapped:
            return Row{"oth_lrv_etc_notice_btn", true, false};
        case UsageEvent::DeviceSettingsSupportTapped:
            return Row{"oth_lrv_etc_su_btn", false, false};
        case UsageEvent::DeviceSupportAppTapped:
            return Row{"oth_lrv_etc_su_app_btn", false, false};
        case UsageEvent::DeviceSupportTermsTapped:
            return Row{"oth_lrv_etc_su_terms_btn", false, false};
        case UsageEvent::DeviceSupportMailTapped:
            return Row{"oth_lrv_etc_su_mail_btn", false, false};
        // An outcome whose name ends in _done_btn, while sent tweets end in _done_sta. The ending
        // does not reliably separate results from taps.
        case UsageEvent::DeviceSupportMailSent:
            return Row{"oth_lrv_etc_su_mail_done_btn", false, false};
        case UsageEvent::DeviceSupportBackTapped:
            return Row{"oth_lrv_etc_su_back_btn", false, false};
        case UsageEvent::DeviceSupportFAQTapped:
            return Row{"oth_lrv_etc_faq_btn", true, false};
        case UsageEvent::DeviceSupportFAQContactTapped:
            return Row{"oth_lrv_etc_faqcon_btn", true, false};
        // Weibo is the only sharing target in this run with ab false; Instagram, mail and LINE
        // have it true.
        case UsageEvent::ShareWeiboTapped:
            return Row{"lrv_s_weibo_btn", false, false};
        case UsageEvent::ShareInstagramTapped:
            return Row{"lrv_s_post_insta_btn", true, false};
        case UsageEvent::ShareMailTapped:
            return Row{"lrv_s_post_mail_btn", true, false};
        case UsageEvent::ShareLineTapped:
            return Row{"lrv_s_post_line_btn", true, false};
        case UsageEvent::ShareOthersCancelled:
            return Row{"lrv_s_post_cancel_btn", true, false};
        // The two editor hints stand among the share rows but carry the editor's prefix lrv_e_.
        // They are shown to the user and still are not screens.
        case UsageEvent::EditorFilterGuidanceShown:
            return Row{"lrv_e_tuto_edit_alt", true, false};
        case UsageEvent::EditorBlurGuidanceShown:
            return Row{"lrv_e_tuto_mosaic_alt", true, false};
        case UsageEvent::ShareBackTapped:
            return Row{"lrv_s_back_btn", true, false};
        // Begins the camera rows under lrv_t_, all with ab true up to the grid setting. Later
        // camera rows, the screen itself among them, use lrv_t2_.
        case UsageEvent::CameraShutterTapped:
            return Row{"lrv_t_take_btn", true, false};
        case UsageEvent::CameraRollTapped:
            return Row{"lrv_t_roll_btn", true, false};
        // Cancelling the roll and choosing a photo from it are separate rows, so the opening tap
        // can be followed by either outcome.
        case UsageEvent::CameraRollCancelled:
            return Row{"lrv_t_roll_cancel_btn", true, false};
        case UsageEvent::CameraRollPhotoChosen:
            return Row{"lrv_t_roll_choice_btn", true, false};
        case UsageEvent::CameraSwitched:
            return Row{"lrv_t_in_out_btn", true, false};
        case UsageEvent::CameraFlashTapped:
            return Row{"lrv_t_flash_btn", true, false};
        // Opening a control and setting it are two events: lrv_t_flash_btn, then
        // lrv_t_flash_on_btn. The timer below has the same pair.
        case UsageEvent::CameraFlashModeSet:
            return Row{"lrv_t_flash_on_btn", true, false};
        case UsageEvent::CameraTimerTapped:
            return Row{"lrv_t_timer_btn", true, false};
        case UsageEvent::CameraTimerSet:
            return Row{"lrv_t_timer_on_btn", true, false};
        case UsageEvent::CameraMenuTapped:
            return Row{"lrv_t_menu_btn", true, false};
        case UsageEvent::CameraKeepOriginalSet:
            return Row{"lrv_t_original_photo_btn", true, false};
        case UsageEvent::CameraAntiShakeSet:
            return Row{"lrv_t_shake_btn", true, false};
        case UsageEvent::CameraGridSet:
            return Row{"lrv_t_grid_btn", true, false};
        // Begins the editor rows under lrv_e_, all with ab true. The editor screen itself is
        // lrv_e2_start, further down.
        case UsageEvent::EditorBackTapped:
            return Row{"lrv_e_back_btn", true, false};
        case UsageEvent::EditorFilterChosen:
            return Row{"lrv_e_filter_choice_btn", true, false};
        case UsageEvent::EditorNoFilterChosen:
            return Row{"lrv_e_no_filter_choice_btn", true, false};
        case UsageEvent::EditorRotateTapped:
            return Row{"lrv_e_rotation_btn", true, false};
        // Only the ending separates this from the next row: _btn is the tap on save, _sta the
        // completed save. Both have ab true, so counting the wrong one would not show in the
        // flags.
        case UsageEvent::EditorSaveTapped:
            return Row{"lrv_e_save_btn", true, false};
        case UsageEvent::EditorSaved:
            return Row{"lrv_e_save_sta", true, false};
        // Opening and leaving the group are two rows, with _off for leaving. The three colours
        // carry the group's name: red is lrv_e_rgb_red_btn.
        case UsageEvent::EditorRGBTapped:
            return Row{"lrv_e_rgb_btn", true, false};
        case UsageEvent::EditorRGBOffTapped:
            return Row{"lrv_e_rgb_off_btn", true, false};
        case UsageEvent::EditorRedTapped:
            return Row{"lrv_e_rgb_red_btn", true, false};
        case UsageEvent::EditorGreenTapped:
            return Row{"lrv_e_rgb_green_btn", true, false};
        case UsageEvent::EditorBlueTapped:
            return Row{"lrv_e_rgb_blue_btn", true, false};
        case UsageEvent::EditorHSVTapped:
            return Row{"lrv_e_hsv_btn", true, false};
        case UsageEvent::EditorHSVOffTapped:
            return Row{"lrv_e_hsv_off_btn", true, false};
        case UsageEvent::EditorBrightnessTapped:
            return Row{"lrv_e_hsv_bright_btn", true, false};
        // The action name says chroma where the event says saturation, and bright where the row
        // above says brightness. The skin row also belongs to this group by its name.
        case UsageEvent::EditorSaturationTapped:
            return Row{"lrv_e_hsv_chroma_btn", true, false};
        case UsageEvent::EditorContrastTapped:
            return Row{"lrv_e_hsv_contrast_btn", true, false};
        case UsageEvent::EditorSkinTapped:
            return Row{"lrv_e_hsv_skin_btn", true, false};
        // Blur is called gradation in these three names, but mosaic in the name of the blur hint
        // above. Neither name contains the word blur.
        case UsageEvent::EditorBlurTapped:
            return Row{"lrv_e_gradation_btn", true, false};
        case UsageEvent::EditorBlurTypeTapped:
            return Row{"lrv_e_gradation_type_btn", true, false};
        case UsageEvent::EditorBlurDetailTapped:
            return Row{"lrv_e_gradation_detail_btn", true, false};
        case UsageEvent::EditorFrameTapped:
            return Row{"lrv_e_frame_btn", true, false};
        case UsageEvent::EditorFrameTypeTapped:
            return Row{"lrv_e_frame_type_btn", true, false};
        // The alert has four rows in two places: shown and rate are here, later and no stand far
        // below. A change of the shared prefix alert_valuation_ has to reach both.
        case UsageEvent::RatingAlertShown:
            return Row{"alert_valuation_alt", true, false};
        case UsageEvent::RatingAlertRateTapped:
            return Row{"alert_valuation_btn", true, false};
        case UsageEvent::ShareWallpaperAlertShown:
            return Row{"alert_share_wallpaper_alt", true, false};
        // The names carry a number and not the reason for the reward: 1 is the like, 2 the
        // comment, 3 the post. The numbers run from 1 to 8 and then go on with 10, so they cannot
        // be computed from the position.
        case UsageEvent::LikeRewardGranted:
            return Row{"reward_1_sta", true, false};
        case UsageEvent::CommentRewardGranted:
            return Row{"reward_2_sta", true, false};
        case UsageEvent::PostRewardGranted:
            return Row{"reward_3_sta", true, false};
        case UsageEvent::FacebookFriendsRewardGranted:
            return Row{"reward_4_sta", true, false};
        case UsageEvent::TwitterFriendsRewardGranted:
            return Row{"reward_5_sta", true, false};
        case UsageEvent::ContactsRewardGranted:
            return Row{"reward_6_sta", true, false};
        case UsageEvent::SignUpRewardGranted:
            return Row{"reward_7_sta", true, false};
        case UsageEvent::FollowRewardGranted:
            return Row{"reward_8_sta", true, false};
        case UsageEvent::InvitationRewardGranted:
            return Row{"reward_10_sta", true, false};
        // The five push rows all have ab false. The target is not always named as in the event: an
        // opened follower push is push_open_friend, and a like is push_open_like_photo.
        case UsageEvent::PushReceived:
            return Row{"push", false, false};
        case UsageEvent::PushOpenedFollower:
            return Row{"push_open_friend", false, false};
        case UsageEvent::PushOpenedComment:
            return Row{"push_open_comment", false, false};
        case UsageEvent::PushOpenedLike:
            return Row{"push_open_like_photo", false, false};
        case UsageEvent::PushOpenedPopular:
            return Row{"push_open_popular", false, false};
        // Own comments have two underscores after com, while the next two groups have one. The
        // exact comparison fails if the pair is reduced to one.
        case UsageEvent::OwnCommentMenuOpened:
            return Row{"com__self_tap", true, false};
        case UsageEvent::OwnCommentDeleted:
            return Row{"com__self_delete", true, false};
        case UsageEvent::OwnCommentMenuCancelled:
            return Row{"com__self_cancel", true, false};
        // Three comment menus follow each other: on one's own comment, on another's comment under
        // one's own post, and on other comments. The last two end with a report row, and only
        // those reports have ab false.
        case UsageEvent::CommentOnOwnPostMenuOpened:
            return Row{"com_my_other_tap", true, false};
        case UsageEvent::CommentOnOwnPostMenuCancelled:
            return Row{"com_my_other_cancel", true, false};
        case UsageEvent::CommentOnOwnPostReported:
            return Row{"com_my_other_report", false, false};
        case UsageEvent::OthersCommentMenuOpened:
            return Row{"com_other_tap", true, false};
        case UsageEvent::OthersCommentMenuCancelled:
            return Row{"com_other_cancel", true, false};
        case UsageEvent::OthersCommentReported:
            return Row{"com_other_report", false, false};
        // Two taps on a celebrity with different flags: from the news ab is false, from the other
        // tab it is true.
        case UsageEvent::NewsCelebrityTapped:
            return Row{"news_celeb_tap", false, false};
        case UsageEvent::OtherCelebrityTapped:
            return Row{"oth_celeb_tap", true, false};
        case UsageEvent::CelebrityWallpaperTapped:
            return Row{"celeb_wallpaper_tap", false, false};
        case UsageEvent::CelebrityWallpaperSaveTapped:
            return Row{"celeb_wallpaper_save_btn", true, false};
        // The follow buttons inside the news have ab true, also for Twitter, Facebook and contact
        // friends, whose entries news_o_5 to news_o_7 have ab false when tapped themselves.
        case UsageEvent::NewsFollowBackTapped:
            return Row{"news_follow_return_btn", true, false};
        case UsageEvent::NewsTwitterFriendFollowTapped:
            return Row{"news_tw_follow_btn", true, false};
        case UsageEvent::NewsFacebookFriendFollowTapped:
            return Row{"news_fb_follow_btn", true, false};
        case UsageEvent::NewsContactFollowTapped:
            return Row{"news_tel_follow_btn", true, false};
        // Following a suggested user is listed here, while opening that user's profile,
        // oth_fri_maybe_prof_btn, stands among the profile taps further down.
        case UsageEvent::SuggestedUserFollowTapped:
            return Row{"oth_fri_maybe_follow_btn", true, false};
        case UsageEvent::ContactInvitationSent:
            return Row{"oth_fri_tel_search_invite_btn", true, false};
        // Adding, editing and the password share oth_etc_account_mail_. The edit row repeats mail
        // in its name, and the comparison expects both.
        case UsageEvent::AccountMailAddTapped:
            return Row{"oth_etc_account_mail_add_btn", true, false};
        case UsageEvent::AccountMailEditTapped:
            return Row{"oth_etc_account_mail_mail_edit_btn", true, false};
        case UsageEvent::AccountPasswordEditTapped:
            return Row{"oth_etc_account_mail_pass_edit_btn", true, false};
        // The first of several Shown events on the account pages that end in _sta and have the
        // screen flag false, together with the edit and add pages below.
        case UsageEvent::AccountMailCheckShown:
            return Row{"oth_etc_account_conf_sta", true, false};
        // Begins the four steps of a forgotten password: asking, sending again, opening the mail
        // and cancelling, each with ab true.
        case UsageEvent::PasswordForgottenTapped:
            return Row{"oth_etc_pass_forget_btn", true, false};
        case UsageEvent::PasswordResendTapped:
            return Row{"oth_etc_pass_resend_btn", true, false};
        case UsageEvent::PasswordResetMailOpened:
            return Row{"oth_etc_pass_resend_lirvane_btn", true, false};
        case UsageEvent::PasswordForgottenCancelled:
            return Row{"oth_etc_pass_cancel_btn", true, false};
        // Editing the address runs through shown, send tapped, confirmation sent and mail opened.
        // Tap and confirmation differ only in the ending, _send_btn against _send_sta.
        case UsageEvent::MailEditShown:
            return Row{"oth_etc_mail_edit_sta", true, false};
        case UsageEvent::MailEditSendTapped:
            return Row{"oth_etc_mail_edit_conf_send_btn", true, false};
        case UsageEvent::MailEditConfirmationSent:
            return Row{"oth_etc_mail_edit_conf_send_sta", true, false};
        case UsageEvent::MailEditMailOpened:
            return Row{"oth_etc_safari_edit_mail_lirvane_btn", true, false};
        case UsageEvent::PasswordEditShown:
            return Row{"oth_etc_pass_edit_sta", true, false};
        case UsageEvent::PasswordEditTapped:
            return Row{"oth_etc_pass_edit_btn", true, false};
        case UsageEvent::PasswordEditCompleted:
            return Row{"oth_etc_pass_edit_comp_sta", true, false};
        case UsageEvent::MailAddShown:
            return Row{"oth_etc_mail_add_sta", true, false};
        // Has ab false, unlike the matching send tap when an address is edited. The other rows for
        // adding an address have it true.
        case UsageEvent::MailAddSendTapped:
            return Row{"oth_etc_mail_add_send_btn", false, false};
        case UsageEvent::MailAddConfirmationSent:
            return Row{"oth_etc_mail_add_send_comp_sta", true, false};
        case UsageEvent::MailAddMailOpened:
            return Row{"oth_etc_safari_add_mail_lirvane_btn", true, false};
        // Begins six rows for opening a profile from a list of users. The first part of the name
        // tells the list, so likers of a post and likers of a comment stay apart.
        case UsageEvent::LikersProfileTapped:
            return Row{"like_users_view_prof_btn", true, false};
        case UsageEvent::CommentLikersProfileTapped:
            return Row{"comment_like_users_view_prof_btn", true, false};
        case UsageEvent::FollowsProfileTapped:
            return Row{"follow_users_view_prof_btn", true, false};
        case UsageEvent::FollowersProfileTapped:
            return Row{"follower_users_view_prof_btn", true, false};
        case UsageEvent::CommentersProfileTapped:
            return Row{"comment_users_view_prof_btn", true, false};
        case UsageEvent::SuggestedUserProfileTapped:
            return Row{"oth_fri_maybe_prof_btn", true, false};
        // Completes the rating alert whose first rows stand above. Later and no are separate
        // answers with separate names.
        case UsageEvent::RatingAlertLaterTapped:
            return Row{"alert_valuation_later_btn", true, false};
        case UsageEvent::RatingAlertNoTapped:
            return Row{"alert_valuation_no_btn", true, false};
        // The news about followed users uses news_f_ and its own numbers: 1 follow, 2 like, 3
        // comment. They do not match the numbers under news_o_. All six rows have ab true.
        case UsageEvent::FollowingNewsFollowTapped:
            return Row{"news_f_1_btn", true, false};
        case UsageEvent::FollowingNewsLikeTapped:
            return Row{"news_f_2_btn", true, false};
        // Only the likes have a row for showing more; a _person_ row exists for likes and comments
        // but not for follows.
        case UsageEvent::FollowingNewsLikesMoreTapped:
            return Row{"news_f_2_more_btn", true, false};
        case UsageEvent::FollowingNewsLikeUsersTapped:
            return Row{"news_f_2_person_btn", true, false};
        case UsageEvent::FollowingNewsCommentTapped:
            return Row{"news_f_3_btn", true, false};
        case UsageEvent::FollowingNewsCommentUsersTapped:
            return Row{"news_f_3_person_btn", true, false};
        case UsageEvent::AccountFacebookTapped:
            return Row{"oth_etc_account_fb_btn", true, false};
        case UsageEvent::AccountTwitterTapped:
            return Row{"oth_etc_account_tw_btn", true, false};
        // The one account link with ab false; Facebook and Twitter above have it true.
        case UsageEvent::AccountMixiTapped:
            return Row{"oth_etc_account_mi_btn", false, false};
        // Blocking takes three rows: opening the actions, choosing block, and the completed block.
        // Only the last, with _alt_fin_btn, stands for a finished block.
        case UsageEvent::ProfileActionTapped:
            return Row{"oth_profile_etc_btn", true, false};
        case UsageEvent::ProfileBlockTapped:
            return Row{"oth_profile_etc_block_btn", true, false};
        case UsageEvent::ProfileBlocked:
            return Row{"oth_profile_etc_block_alt_fin_btn", true, false};
        // Of the four rows about replies only this tap has ab true. Sending the comment, and the
        // reply taps on new posts and own posts, have it false.
        case UsageEvent::CelebrityPostReplyTapped:
            return Row{"popu_c_com_reply_btn", true, false};
        case UsageEvent::CelebrityPostCommentSent:
            return Row{"popu_c_com_reply_send_btn", false, false};
        case UsageEvent::NewPostsReplyTapped:
            return Row{"popu_n_com_reply_btn", false, false};
        case UsageEvent::OwnPostReplyTapped:
            return Row{"oth_my_com_reply_btn", false, false};
        // Continues the kinds 4 to 10 of the news list above with number 11.
        case UsageEvent::NewsMentionTapped:
            return Row{"news_o_11_btn", true, false};
        case UsageEvent::CameraBackToSocialTapped:
            return Row{"lrv_t2_sns_back_btn", true, false};
        // One of two screens in this stretch, the other being the editor. The taps around them
        // have ab true but are not screens.
        case UsageEvent::CameraShown:
            return Row{"lrv_t2_start", true, true};
        case UsageEvent::CameraMenuOpened:
            return Row{"lrv_t2_menu_btn", true, false};
        case UsageEvent::CameraMenuSocialTapped:
            return Row{"lrv_t2_menu_sns_btn", true, false};
        case UsageEvent::CameraMenuNewsTapped:
            return Row{"lrv_t2_menu_news_btn", true, false};
        case UsageEvent::CameraMenuNewsMoreTapped:
            return Row{"lrv_t2_menu_news_more_btn", true, false};
        // Stands between camera menu rows but belongs to lrv_e2_, so the position in this list
        // says nothing about the prefix.
        case UsageEvent::FilterOrderTapped:
            return Row{"lrv_e2_filter_sort_btn", true, false};
        case UsageEvent::CameraMenuWallpapersTapped:
            return Row{"lrv_t2_menu_wallpaper_btn", true, false};
        // The official accounts, album and collage have ab true from this menu and false from the
        // other tab above. The same destination needs the event of the place it was tapped in.
        case UsageEvent::MenuOfficialFacebookTapped:
            return Row{"lrv_e2_menu_fb_official_btn", true, false};
        case UsageEvent::MenuOfficialTwitterTapped:
            return Row{"lrv_e2_menu_tw_official_btn", true, false};
        case UsageEvent::MenuAlbumTapped:
            return Row{"lrv_e2_menu_album_btn", true, false};
        case UsageEvent::MenuCollageTapped:
            return Row{"lrv_e2_menu_collage_btn", true, false};
        // These camera roll rows use lrv_e2_menu_camroll_ and are separate from lrv_t_roll_ above,
        // which covers opening the roll, cancelling and choosing a photo.
        case UsageEvent::CameraRollToggled:
            return Row{"lrv_e2_menu_camroll_btn", true, false};
        case UsageEvent::CameraRollCropEntered:
            return Row{"lrv_e2_menu_camroll_choice_btn", true, false};
        case UsageEvent::CameraRollCropLeft:
            return Row{"lrv_e2_menu_camroll_back_btn", true, false};
        case UsageEvent::CameraRollFirstZoom:
            return Row{"lrv_e2_menu_camroll_resize_btn", true, false};
        case UsageEvent::EditorShown:
            return Row{"lrv_e2_start", true, true};
        // Returns to the camera, while lrv_s_back_btn above is the ordinary way back. The two also
        // differ in prefix.
        case UsageEvent::ShareBackToCameraTapped:
            return Row{"lrv_s2_camback_btn", true, false};
        case UsageEvent::SharePhotoCheckTapped:
            return Row{"lrv_s2_photo_check_btn", true, false};
        // The name has both _alt and _sta, and like other alerts this is not a screen. The answer
        // to it is the next row.
        case UsageEvent::SharePostAlertShown:
            return Row{"lrv_s2_post_alt_sta", true, false};
        case UsageEvent::SharePostAlertOtherTapped:
            return Row{"lrv_s2_post_alt_oth_btn", true, false};
        case UsageEvent::WelcomeFacebookTapped:
            return Row{"tuto_sns_fb_btn", true, false};
        case UsageEvent::WelcomeTwitterTapped:
            return Row{"tuto_sns_tw_btn", true, false};
        case UsageEvent::WelcomeSignUpTapped:
            return Row{"tuto_new_lirvane_btn", true, false};
        // Agreeing and reading the privacy policy have ab false, between sign-up rows that have it
        // true.
        case UsageEvent::WelcomeAgreeTapped:
            return Row{"tuto_new_agree_btn", false, false};
        case UsageEvent::SignUpPrivacyPolicyTapped:
            return Row{"tuto_signup_pp_btn", false, false};
        case UsageEvent::SignUpCloseTapped:
            return Row{"tuto_signup_close_btn", true, false};
        case UsageEvent::WelcomeLoginTapped:
            return Row{"tuto_new_login_btn", true, false};
        // The only step here that marks a completed sign-up; the others before it are taps.
        case UsageEvent::SignUpFinished:
            return Row{"tuto_new_finish_sta", true, false};
        // Begins the total_ rows, each ending in _act. They stand beside the taps of single
        // screens: a like has photoDetail_likeBtn for the button and total_like_act for the
        // action. Invite and like follow after the tab rows.
        case UsageEvent::FollowAction:
            return Row{"total_follow_act", true, false};
        case UsageEvent::PostAction:
            return Row{"total_lrv_post_act", true, false};
        case UsageEvent::OutsideNetworkPostAction:
            return Row{"total_oth_sns_post_act", true, false};
        case UsageEvent::CommentAction:
            return Row{"total_com_act", true, false};
        // The only launch row that counts as a screen. The member and no-account rows below have
        // the screen flag false and mixed-case names, snsStart and romStart.
        case UsageEvent::Launched:
            return Row{"start", true, true};
        case UsageEvent::LaunchedAsMember:
            return Row{"snsStart", true, false};
        case UsageEvent::LaunchedWithoutAccount:
            return Row{"romStart", true, false};
        // The five tab buttons end in Btn without an underscore. Three use another word than the
        // event: pop for popular, info for news and prof for profile.
        case UsageEvent::TabHomeTapped:
            return Row{"tab_homeBtn", true, false};
        case UsageEvent::TabPopularTapped:
            return Row{"tab_popBtn", true, false};
        case UsageEvent::TabCameraTapped:
            return Row{"tab_cameraBtn", true, false};
        case UsageEvent::TabNewsTapped:
            return Row{"tab_infoBtn", true, false};
        case UsageEvent::TabProfileTapped:
            return Row{"tab_profBtn", true, false};
        case UsageEvent::InviteAction:
            return Row{"total_invite_act", true, false};
        case UsageEvent::LikeAction:
            return Row{"total_like_act", true, false};
        case UsageEvent::SignUpShown:
            return Row{"tuto_signup_start", true, true};
        case UsageEvent::LoginFacebookTapped:
            return Row{"tuto_logIn_fb_login_btn", true, false};
        case UsageEvent::LoginTwitterTapped:
            return Row{"tuto_logIn_tw_login_btn", true, false};
        case UsageEvent::LoginSent:
            return Row{"tuto_logIn_login_btn", true, false};
        case UsageEvent::LoginForgotPasswordTapped:
            return Row{"tuto_logIn_pass_reminder_btn", false, false};
        case UsageEvent::LoginBackTapped:
            return Row{"tuto_logIn_back_btn", false, false};
        // Begins the post page, whose names mix cases: photoDetail_ for the page,
        // photoDetailOther_ for its menu and photoDetailComment_ for a comment on it.
        case UsageEvent::PostShown:
            return Row{"photoDetail_start", true, true};
        case UsageEvent::PostAuthorProfileTapped:
            return Row{"photoDetail_userProfBtn", true, false};
        case UsageEvent::PostPhotoOpened:
            return Row{"photoDetail_photoUpBtn", true, false};
        case UsageEvent::PostLikeTapped:
            return Row{"photoDetail_likeBtn", true, false};
        case UsageEvent::PostCommentTapped:
            return Row{"photoDetail_commentBtn", true, false};
        case UsageEvent::PostMenuOpened:
            return Row{"photoDetail_otherBtn", true, false};
        // The two link-like targets in the post, a mention and a URL, have ab false, unlike the
        // other taps under photoDetail_.
        case UsageEvent::PostMentionProfileTapped:
            return Row{"photoDetail_replyProfBtn", false, false};
        case UsageEvent::PostURLTapped:
            return Row{"photoDetail_urlBtn", false, false};
        case UsageEvent::PostLikersTapped:
            return Row{"photoDetail_likeListBtn", true, false};
        case UsageEvent::PostCommentSent:
            return Row{"photoDetail_commentSendBtn", true, false};
        case UsageEvent::PostMoreCommentsTapped:
            return Row{"photoDetail_commentHistoryBtn", true, false};
        case UsageEvent::PostCloseTapped:
            return Row{"photoDetail_backBtn", true, false};
        // In this menu only tweeting has ab true; report and cancel have it false, as in the menu
        // on profile posts.
        case UsageEvent::PostMenuTweetTapped:
            return Row{"photoDetailOther_postBtn", true, false};
        case UsageEvent::PostMenuReportTapped:
            return Row{"photoDetailOther_reportBtn", false, false};
        case UsageEvent::PostMenuCancelled:
            return Row{"photoDetailOther_cancelBtn", false, false};
        case UsageEvent::PostCommenterProfileTapped:
            return Row{"photoDetailComment_userProfBtn", true, false};
        case UsageEvent::PostCommentReplyTapped:
            return Row{"photoDetailComment_replyBtn", false, false};
        case UsageEvent::PostCommentReported:
            return Row{"photoDetailComment_reportBtn", false, false};
        // Differs from the like of the post only by Comment in the prefix, and the likers row
        // below is built the same way. Both flags are equal too, so a swap shows only in the name.
        case UsageEvent::PostCommentLikeTapped:
            return Row{"photoDetailComment_likeBtn", true, false};
        case UsageEvent::PostCommentLikersTapped:
            return Row{"photoDetailComment_likeListBtn", true, false};
        case UsageEvent::PostCommentMentionProfileTapped:
            return Row{"photoDetailComment_userReplyProfBtn", false, false};
        case UsageEvent::TimelineShown:
            return Row{"time_start", true, true};
        // The timeline without an account is a screen of its own and not a variant of time_start.
        // Its taps keep the prefix home_rom_.
        case UsageEvent::GuestTimelineShown:
            return Row{"home_rom_start", true, true};
        case UsageEvent::GuestTimelineLoginTapped:
            return Row{"home_rom_login_btn", true, false};
        case UsageEvent::GuestTimelineFacebookSignUpTapped:
            return Row{"home_rom_fb_singup_btn", true, false};
        case UsageEvent::GuestTimelineTwitterSignUpTapped:
            return Row{"home_rom_tw_singup_btn", true, false};
        case UsageEvent::GuestTimelineSignUpTapped:
            return Row{"home_rom_lirvane_singup_btn", true, false};
        // The tab taps use pop_ and the pages they lead to use popu_. Tap and page are separate
        // events, and only the page is a screen.
        case UsageEvent::PopularTabTapped:
            return Row{"pop_popTabBtn", true, false};
        case UsageEvent::NewPostsTabTapped:
            return Row{"pop_newTabBtn", true, false};
        case UsageEvent::CelebritiesTabTapped:
            return Row{"pop_celebTabBtn", true, false};
        case UsageEvent::PopularShown:
            return Row{"popu_start", true, true};
        case UsageEvent::CelebritiesShown:
            return Row{"popu_celeb_start", true, true};
        case UsageEvent::NewPostsShown:
            return Row{"popu_new_start", true, true};
        case UsageEvent::NewsShown:
            return Row{"news_start", true, true};
        // Repeats the guest timeline's shape with news_rom_: one screen, then login, Facebook,
        // Twitter and own sign-up, all with ab true.
        case UsageEvent::GuestNewsShown:
            return Row{"news_rom_start", true, true};
        case UsageEvent::GuestNewsLoginTapped:
            return Row{"news_rom_login_btn", true, false};
        case UsageEvent::GuestNewsFacebookSignUpTapped:
            return Row{"news_rom_fb_singup_btn", true, false};
        case UsageEvent::GuestNewsTwitterSignUpTapped:
            return Row{"news_rom_tw_singup_btn", true, false};
        case UsageEvent::GuestNewsSignUpTapped:
            return Row{"news_rom_lirvane_singup_btn", true, false};
        // A modal hint and therefore no screen; the row below is the tap that leads from it to the
        // camera.
        case UsageEvent::TipsShown:
            return Row{"tips_modal_alt", true, false};
        case UsageEvent::TipsCameraTapped:
            return Row{"tips_modal_camera_btn", true, false};
        // Begins the eight rows of the device change, all with ab true and none a screen, although
        // two are named Shown. The two mail rows end in plain send and complete.
        case UsageEvent::OtherDeviceChangeTapped:
            return Row{"oth_model_change_btn", true, false};
        case UsageEvent::DeviceChangeShown:
            return Row{"model_change_sta", true, false};
        case UsageEvent::DeviceChangeCompleteTapped:
            return Row{"model_change_complete_btn", true, false};
        case UsageEvent::DeviceChangeBackTapped:
            return Row{"model_change_back_btn", true, false};
        case UsageEvent::DeviceChangeMailSendTapped:
            return Row{"model_change_mail_send", true, false};
        case UsageEvent::DeviceChangeMailCompleted:
            return Row{"model_change_mail_complete", true, false};
        case UsageEvent::DeviceChangeHowToShown:
            return Row{"model_change_howto_sta", true, false};
        // The only screen among the grid_ rows. The registration, password and survey pages below
        // also end in _start but have the screen flag false.
        case UsageEvent::ShopProfileShown:
            return Row{"grid_user_prof_start", true, true};
        case UsageEvent::ShopLimitedTabTapped:
            return Row{"grid_user_limited_btn", true, false};
        case UsageEvent::ShopApplyTapped:
            return Row{"grid_limited_submit_btn", true, false};
        // The steps come in pairs, a page with _start and its button with _btn: register, sent
        // mail, password, survey and survey confirmation.
        case UsageEvent::ShopRegisterShown:
            return Row{"grid_register_start", true, false};
        case UsageEvent::ShopRegisterTapped:
            return Row{"grid_register_btn", true, false};
        case UsageEvent::ShopMailSentShown:
            return Row{"grid_sent_start", true, false};
        case UsageEvent::ShopMailSentConfirmTapped:
            return Row{"grid_sent_confirm_btn", true, false};
        case UsageEvent::ShopPasswordShown:
            return Row{"grid_pass_input_start", true, false};
        case UsageEvent::ShopPasswordTapped:
            return Row{"grid_pass_input_btn", true, false};
        case UsageEvent::ShopSurveyShown:
            return Row{"grid_input_start", true, false};
        case UsageEvent::ShopSurveyTapped:
            return Row{"grid_input_btn", true, false};
        case UsageEvent::ShopSurveyConfirmShown:
            return Row{"grid_input_confirm_start", true, false};
        case UsageEvent::ShopSurveyConfirmTapped:
            return Row{"grid_input_confirm_btn", true, false};
        // Registration and survey each have their own completion row, grid_register_comp_sta and
        // grid_submit_comp_sta, apart from the button that sends them.
        case UsageEvent::ShopRegisterCompleted:
            return Row{"grid_register_comp_sta", true, false};
        case UsageEvent::ShopSurveySubmitted:
            return Row{"grid_submit_comp_sta", true, false};
        case UsageEvent::ShopGuidelineTapped:
            return Row{"grid_requirement_btn", true, false};
        case UsageEvent::PointsFilterDialogShown:
            return Row{"point_needed_filter_show_dialog", true, false};
        case UsageEvent::PointsFilterDialogGetTapped:
            return Row{"point_needed_filter_tap_btn_go_to_get_filter", true, false};
        // The capital F in this one name counts, since the two rows above have a lower-case filter
        // and the comparison is exact.
        case UsageEvent::PointsFilterDialogCloseTapped:
            return Row{"point_needed_Filter_tap_close_btn", true, false};
        // The points page and the offers page are both screens although their names end in _show.
        // The dialogs below have the same ending and are not screens.
        case UsageEvent::PointsShown:
            return Row{"point_view_show", true, true};
        case UsageEvent::PointsGetTapped:
            return Row{"point_view_tap_btn_to_get_point", true, false};
        case UsageEvent::PointOffersShown:
            return Row{"point_get_view_show", true, true};
        case UsageEvent::PointOffersActionTapped:
            return Row{"point_get_view_tap_action_btn_to_get_point", true, false};
        case UsageEvent::PointOffersGetTapped:
            return Row{"point_get_view_tap_point_get_btn", true, false};
        case UsageEvent::PointOffersReadMoreTapped:
            return Row{"point_get_view_tap_btn_to_read_more", true, false};
        case UsageEvent::PointUseAlertShown:
            return Row{"point_use_dialog_show", true, false};
        case UsageEvent::PointUseCompleted:
            return Row{"point_use_dialog_tap_btn_to_get_item", true, false};
        case UsageEvent::PointUseTapped:
            return Row{"point_use_dialog_tap_close_btn", true, false};
        case UsageEvent::PointsSpent:
            return Row{"point_userd_dialog_comp", true, false};
        // The alert and its two answers share one prefix, and the answers are told apart only by
        // what follows _tap_.
        case UsageEvent::PointShortageAlertShown:
            return Row{"not_enoght_point_dialog_show", true, false};
        case UsageEvent::PointShortageGetTapped:
            return Row{"not_enoght_point_dialog_tap_btn_to_get_point", true, false};
        case UsageEvent::PointShortageCloseTapped:
            return Row{"not_enoght_point_dialog_tap_close_btn", true, false};
        case UsageEvent::HashtagResultsShown:
            return Row{"hashtag_result_view_start", true, true};
        // Has the highest code that the loop below visits, 500001. An event with a higher code
        // would also need a new end for that loop.
        case UsageEvent::HashtagSearchShown:
            return Row{"hashtag_search_view_start", true, true};
    }
    // Reached by numbers that name no event, which is the usual case in the loop below. The empty
    // result is the claim that the table has no row either.
    return std::nullopt;
}
// clang-format on

TEST(UsageEvent, EveryNamedEventHasItsRowAndEveryRowAName) {
    // Walk every value the table could hold: a value is named exactly when the table has a
    // row for it, and the row's name and flags are the ones the name stands for.
    std::size_t named = 0;
    // The range includes both ends, 500002 values in all. Most are unnamed, and trying them is
    // what finds a table row that no event names.
    for (std::int32_t code = 0; code <= 500001; ++code) {
        const auto event = static_cast<UsageEvent>(code);
        const auto row = expected(event);
        // A new entry for each value, so a failed lookup cannot show the name left by the one
        // before.
        LRVLogEventCode entry;
        // The lookup goes through the decimal text and not the number, so the conversion is tested
        // along with the table.
        entry.setFromEventCode(usageEventCode(event));
        if (!row) {
            // Does not stop the test, so one run lists each row that lacks a name. The code is in
            // the message because the trace is set only further down.
            EXPECT_FALSE(entry.actionName()) << "a row without a name: " << code;
            continue;
        }
        ++named;
        SCOPED_TRACE(code);
        // Ends the test at the first named event without a row, because the next line reads the
        // name and must not do so when it is empty.
        ASSERT_TRUE(entry.actionName());
        EXPECT_EQ(*entry.actionName(), row->actionName);
        // The flags are compared apart from the name, so a row with the right name and a wrong
        // flag is reported with its code.
        EXPECT_EQ(entry.isABTestEvent(), row->ab);
        EXPECT_EQ(entry.isScreen(), row->screen);
    }
    // If a table row has a code outside the range, the loop cannot see it, but the size is then
    // larger than the number counted and the test fails here.
    EXPECT_EQ(named, LRVLogEventCode::tableSize());
}

TEST(UsageEvent, CodeIsTheDecimalValue) {
    // Plain digits with no padding or prefix. The three samples have three, four and six digits
    // and include the last value of the loop above.
    EXPECT_EQ(usageEventCode(UsageEvent::DownloadTracking), "100");
    EXPECT_EQ(usageEventCode(UsageEvent::ProfilePostOpened), "3160");
    EXPECT_EQ(usageEventCode(UsageEvent::HashtagSearchShown), "500001");
}

}  // namespace
