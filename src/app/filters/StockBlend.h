#pragma once

#include <memory>

class GPUImageTwoInputFilter;

// The pipeline's two-input blend kinds the looks are written with (the first input the
// image, the second the overlay).
enum class StockBlend {
    Normal,
    Screen,
    Multiply,
    SoftLight,
    Overlay,
    HardLight,
    Lighten,
    ColorBurn,
    ColorDodge,
    Color,
};

std::shared_ptr<GPUImageTwoInputFilter> makeStockBlend(StockBlend blend);
