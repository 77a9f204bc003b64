#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/gpu/GPUImageTypes.h"

// The curve construction shared by the tone-curve kinds: a natural cubic spline through the
// control points on the 0-255 scale, turned into per-level offsets and a 256×1 lookup.
namespace gpu::ToneCurveSpline {

// Second derivatives of the natural spline through points already on the 0-255 scale
// (sorted by x). Empty with fewer than two points.
std::vector<double> secondDerivative(const std::vector<Point>& points);

// The interpolated curve: one point per whole x between neighbouring control points, then
// the last control point; y clamped into 0..255.
std::vector<Point> splineCurve(const std::vector<Point>& points);

// Per emitted point the offset y − x, padded to the levels 0..255. Empty when there is no
// curve (no points or fewer than two). Points with an x equal to an earlier point's are
// dropped: the spline cannot pass through two heights at one x.
std::vector<float> preparedSplineCurve(const std::vector<Point>& unitPoints);

// Builds the 256×1 lookup, BGRA bytes per level: v = clamp(i + channel[i]) truncated, then
// clamp(v + composite[v]) truncated; alpha 255. False (nothing written) when a curve has
// fewer than 256 entries.
bool buildLookup(const std::vector<float>& composite, const std::vector<float>& red,
                 const std::vector<float>& green, const std::vector<float>& blue,
                 std::array<std::uint8_t, 1024>& bgra);

// The value a linear-filtered read of one byte channel of the lookup gives at each input
// level k / 255 (texel centres at (i + 0.5) / 256), in 0..1.
std::array<float, 256> sampledChannel(const std::array<std::uint8_t, 1024>& bgra, int byteIndex);

// The identity control points (0, 0), (0.5, 0.5), (1, 1).
std::vector<Point> identityPoints();

}  // namespace gpu::ToneCurveSpline
