/*
 * Maps a tap to one action and the resulting selection, keeping no state. Missing downloads are
 * handled first, then missing thumbnails, then the choice of variant.
 */
#include "app/camera/FilterTapDecision.h"

FilterTapDecision FilterTapDecision::decide(const Tile& tile, const Selection& selected) {
    FilterTapDecision decision;
    decision.selection = selected;
    if (!tile.downloaded) {
        decision.action = tile.incentiveLocked ? Action::AskIncentive : Action::AskDownload;
        return decision;
    }
    if (!tile.thumbnailsDownloaded) {
        decision.action = Action::SyncThumbnails;
        return decision;
    }
    const bool again = tile.index == selected.index;
    // Also keeps a count of zero away from the modulo below.
    if (again && tile.recipeCount < 2) {
        decision.action = Action::Nothing;
        return decision;
    }
    decision.action = Action::Select;
    if (again) {
        // Past the last variant the cycle starts again; a row below zero cannot be cycled.
        const long row = selected.row >= 0 ? selected.row : -1;
        // With three variants, row 2 gives (2 + 1) % 3 = 0, and a negative row also gives 0.
        decision.selection = {tile.index, (row + 1) % tile.recipeCount};
    } else {
        decision.selection = {tile.index, 0};
    }
    return decision;
}

bool FilterTapDecision::showsGuidance(bool alreadyShown, long recipeCount) {
    return !alreadyShown && recipeCount >= 2;
}

unsigned long FilterTapDecision::guidancePlacement(double tileRightOnScreen, double stripWidth) {
    // For a strip 300 wide, an edge at 99 gives 1, 100 to 200 gives 0, and 201 gives 2.
    if (tileRightOnScreen < stripWidth / 3)
        return 1;
    if (tileRightOnScreen > 2 * stripWidth / 3)
        return 2;
    return 0;
}
