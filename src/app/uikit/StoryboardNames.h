#pragma once

// The storyboards that hold scenes of several subsystems, by name. A scene's identifier is
// a constant of its own screen (or of the hand-over values of its feature).
struct StoryboardNames {
    static constexpr const char* kMainStoryboard = "MainStoryboard";
    static constexpr const char* kUserSettingStoryboard = "UserSettingStoryboard";
};
