#include "app/friends/FriendSearchScenes.h"

#include "app/friends/SettingFriendDetailViewController.h"
#include "app/friends/SettingFriendSearchIDViewController.h"

void FriendSearchScenes::registerScenes() {
    SettingFriendSearchIDViewController::registerScene();
    SettingFriendDetailViewController::registerScene();
}
