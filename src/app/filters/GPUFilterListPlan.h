#pragma once

#include <string>
#include <vector>

#include "app/filters/GPUFilterList.h"
#include "app/filters/StockBlend.h"

// How one look of the catalogue is laid out: its steps in order, each a colour step or a
// blend with its picture.
struct GPUFilterList::Step {
    enum class Op {
        Levels,            // values: min, mid, max on the 0-255 scale
        AutoLevel,         //
        ToneCurve,         // values: x, y pairs on the 0-255 scale (the composite curve)
        ColorBalance,      // values: red, green, blue × (shadows, midtones, highlights)
        Saturation,        // values: saturation
        Gamma,             // left at 1
        AutoColorBalance,  // values: red, green, blue × (dark, mid, bright), then the ratio
        TiltShift,         // values: top and bottom focus levels
        PopArt,
        Grayscale,
        Blend,     // `blend` with `picture`
        AlphaMix,  // values: mix; with `picture`
    };
    // How a blend hangs in the chain: in line; behind the last step without becoming the
    // output; or made but left out of the chain, taking the last step's output at input 1.
    enum class Link { Chain, NotTerminal, Unlinked };

    Op op = Op::Gamma;
    std::vector<double> values;
    StockBlend blend = StockBlend::Normal;
    // An application image, or a file of the package folder ("normal/…", "face/…").
    std::string picture;
    // A picture given ready (picture sets).
    const graphics::Image* image = nullptr;
    bool smooth = true;
    bool mirror = true;
    Link link = Link::Chain;
};

struct GPUFilterList::Plan {
    enum class Special { None, Sweets, ZedevazFukei, ZedevazHighMiddle, ZedevazLowMiddle };
    std::vector<Step> steps;
    // The pipeline's rotation mode for the mirrored pictures.
    int rotate = 0;
    Special special = Special::None;
};
