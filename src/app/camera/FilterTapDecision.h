#pragma once

// What a tap on a filter tile of the strip means, decided from what the strip knows of the
// tile and of its selection; the strip carries it out.
class FilterTapDecision {
  public:
    enum class Action {
        // A locked incentive filter that is not on the device: the owner explains the unlock.
        AskIncentive,
        // Not on the device: the owner asks and downloads; nothing is selected.
        AskDownload,
        // On the device without its thumbnails: the filter sync runs, nothing else.
        SyncThumbnails,
        // A second tap on a selected filter without variants to cycle.
        Nothing,
        // The selection becomes (index, row): a new filter at its first variant, or the next
        // variant of the selected one.
        Select,
    };

    struct Tile {
        long index = 0;  // its place in the visible list
        bool downloaded = false;
        // An incentive filter whose incentive is not complete.
        bool incentiveLocked = false;
        bool thumbnailsDownloaded = false;
        long recipeCount = 0;
    };
    struct Selection {
        long index = 0;
        long row = 0;
    };

    Action action = Action::Nothing;
    // The selection after the tap (unchanged unless the action is Select).
    Selection selection;

    static FilterTapDecision decide(const Tile& tile, const Selection& selected);

    // The one-time filter guidance goes with a taken selection of a filter with variants to
    // cycle, until the user has seen it.
    static bool showsGuidance(bool alreadyShown, long recipeCount);
    // Where the guidance's arrow sits: 1 at its left end for a tile whose right edge is in
    // the left third of the strip, 2 at its right end in the right third, else 0 (middle).
    static unsigned long guidancePlacement(double tileRightOnScreen, double stripWidth);
};
