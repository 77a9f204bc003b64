#pragma once

#include <cstdint>
#include <vector>

namespace ui {

// Makes the picture a camera preview shows out of a sensor frame in one pass: a part of the
// frame, turned by quarter turns and mirrored, resampled (bilinear) to the size it is shown
// at. Pixels are RGBA8 in and out.
//
// The frame's axes map to the picture's: across a picture's row the frame is walked along
// one of its axes ("across", forwards or backwards) and down a picture's column along the
// other ("down"). Where each picture pixel samples is worked out once per shape (prepare),
// so that frames of the same shape cost only the pass.
//
// Integer arithmetic throughout, the same in every instruction-set build, so the pixels do
// not depend on the processor. Where the picture's pixels fall on the frame's (no scaling,
// whole pixels), they are copies of the frame's.
class PreviewResampler {
  public:
    struct Shape {
        int frameWidth = 0;
        int frameHeight = 0;
        // Whether a picture's row runs along a column of the frame (a quarter turn).
        bool turned = false;
        // Whether the picture's x (y) runs against the frame's axis it walks.
        bool reverseAcross = false;
        bool reverseDown = false;
        // The part of the upright frame shown (upright pixels; x along the picture's rows).
        double regionX = 0, regionY = 0, regionWidth = 0, regionHeight = 0;
        int outputWidth = 0;
        int outputHeight = 0;
        bool operator==(const Shape&) const = default;
    };

    // Sets the shape of the frames to come; tables are worked out again only when it changes.
    // The frame and output sizes must be positive.
    void prepare(const Shape& shape);
    const Shape& shape() const { return shape_; }
    // `frame` is frameWidth × frameHeight pixels (rows without padding), `out` outputWidth ×
    // outputHeight.
    void resample(const std::uint8_t* frame, std::uint8_t* out);
    // Only the output rows from `firstRow` up to `endRow` (the others left as they are).
    void resample(const std::uint8_t* frame, std::uint8_t* out, int firstRow, int endRow);

    // The widest instructions the pass may use (where the processor has them); tests compare
    // the builds.
    enum class Instructions { Portable, Sse2, Avx2, Avx512 };
    static void limitInstructions(Instructions widest);

  private:
    // For each picture column (row): the two frame indices along the axis it walks and the
    // weight of the second in 128ths.
    struct Taps {
        std::vector<std::int32_t> first, second;
        std::vector<std::int16_t> weight;
    };
    Shape shape_;
    bool prepared_ = false;
    Taps across_;
    // For each picture row: where the two weighed lines it blends start in columns_, the
    // weight of the second in 128ths, and the two weights as 16-bit pairs (128 − w, w).
    std::vector<std::int32_t> rows_;
    // The frame indices along the down axis that any picture row reads.
    int downFirst_ = 0, downCount_ = 0;
    // A group of picture columns' pixels along the down axis, weighed across: the 16-bit
    // channels of each column's pixel side by side for each frame index.
    std::vector<std::int16_t> columns_;
};

}  // namespace ui
