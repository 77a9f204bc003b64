#include "platform/gpu/ToneCurveSpline.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <optional>

namespace gpu::ToneCurveSpline {

namespace {
// Only the first 256 entries reach a lookup; control points far outside the unit square
// (they come from downloaded recipes) must not make the curve unbounded.
constexpr std::size_t kMaxEntries = 1 << 16;
}  // namespace

std::vector<double> secondDerivative(const std::vector<Point>& p) {
    const std::size_t n = p.size();
    if (n < 2)
        return {};
    std::vector<double> sub(n, 0.0), diag(n, 0.0), sup(n, 0.0), rhs(n, 0.0);
    diag[0] = 1.0;
    diag[n - 1] = 1.0;
    for (std::size_t i = 1; i + 1 < n; ++i) {
        sub[i] = (p[i].x - p[i - 1].x) / 6.0;
        diag[i] = (p[i + 1].x - p[i - 1].x) / 3.0;
        sup[i] = (p[i + 1].x - p[i].x) / 6.0;
        rhs[i] = (p[i + 1].y - p[i].y) / (p[i + 1].x - p[i].x) -
                 (p[i].y - p[i - 1].y) / (p[i].x - p[i - 1].x);
    }
    for (std::size_t i = 1; i < n; ++i) {
        const double k = sub[i] / diag[i - 1];
        diag[i] -= k * sup[i - 1];
        rhs[i] -= k * rhs[i - 1];
    }
    for (std::size_t i = n - 1; i-- > 0;) {
        const double k = sup[i] / diag[i + 1];
        rhs[i] -= k * rhs[i + 1];
    }
    std::vector<double> result(n);
    for (std::size_t i = 0; i < n; ++i)
        result[i] = rhs[i] / diag[i];
    return result;
}

std::vector<Point> splineCurve(const std::vector<Point>& p) {
    const auto sd = secondDerivative(p);
    if (sd.empty())
        return {};
    std::vector<Point> out;
    for (std::size_t i = 0; i + 1 < p.size(); ++i) {
        const Point cur = p[i];
        const Point next = p[i + 1];
        const double h = next.x - cur.x;
        for (long x = static_cast<long>(cur.x); x < static_cast<long>(next.x); ++x) {
            if (out.size() >= kMaxEntries)
                return out;
            const double t = (double(x) - cur.x) / h;
            const double a = 1.0 - t;
            const double b = t;
            double y = a * cur.y + b * next.y +
                       (h * h / 6.0) * ((a * a * a - a) * sd[i] + (b * b * b - b) * sd[i + 1]);
            y = std::clamp(y, 0.0, 255.0);
            out.push_back({double(x), y});
        }
    }
    out.push_back(p.back());
    return out;
}

namespace {

std::vector<float> computePreparedSplineCurve(const std::vector<Point>& unitPoints) {
    if (unitPoints.empty())
        return {};
    std::vector<Point> points = unitPoints;
    std::erase_if(points, [](const Point& pt) {
        return !std::isfinite(pt.x) || !std::isfinite(pt.y) || std::fabs(pt.x) > 1e6;
    });
    std::stable_sort(points.begin(), points.end(),
                     [](const Point& a, const Point& b) { return a.x < b.x; });
    for (auto& pt : points)
        pt = {pt.x * 255.0, pt.y * 255.0};
    points.erase(std::unique(points.begin(), points.end(),
                             [](const Point& a, const Point& b) { return a.x == b.x; }),
                 points.end());
    auto curve = splineCurve(points);
    if (curve.empty())
        return {};
    if (curve.size() >= kMaxEntries) {
        std::vector<float> prepared;
        for (const auto& pt : curve)
            prepared.push_back(static_cast<float>(pt.y - pt.x));
        return prepared;
    }
    std::vector<Point> padded;
    if (curve.front().x > 0) {
        for (long x = 0; double(x) < curve.front().x; ++x)
            padded.push_back({double(x), 0.0});
    }
    padded.insert(padded.end(), curve.begin(), curve.end());
    if (curve.back().x < 255) {
        for (long x = static_cast<long>(curve.back().x + 1); x <= 255; ++x) {
            padded.push_back({double(x), 255.0});
        }
    }
    std::vector<float> prepared;
    prepared.reserve(padded.size());
    for (const auto& pt : padded)
        prepared.push_back(static_cast<float>(pt.y - pt.x));
    return prepared;
}

// The curves made last, by their control points: a look builds its curve filters anew for
// every render, from the same few point lists, and a curve whose points run past the unit
// square (up to 65,536 entries) takes milliseconds to make.
class CurveMemo {
  public:
    std::optional<std::vector<float>> find(const std::vector<Point>& points) {
        std::lock_guard lock(mutex_);
        for (const auto& entry : entries_) {
            if (entry.points == points)
                return entry.curve;
        }
        return std::nullopt;
    }
    void keep(const std::vector<Point>& points, const std::vector<float>& curve) {
        std::lock_guard lock(mutex_);
        if (entries_.size() >= kEntries)
            entries_.erase(entries_.begin());
        entries_.push_back({points, curve});
    }

  private:
    static constexpr std::size_t kEntries = 16;
    struct Entry {
        std::vector<Point> points;
        std::vector<float> curve;
    };
    std::mutex mutex_;
    std::vector<Entry> entries_;
};

}  // namespace

std::vector<float> preparedSplineCurve(const std::vector<Point>& unitPoints) {
    // Never destroyed: curves may be made while other statics are torn down.
    static auto* memo = new CurveMemo();
    if (auto known = memo->find(unitPoints))
        return std::move(*known);
    auto curve = computePreparedSplineCurve(unitPoints);
    memo->keep(unitPoints, curve);
    return curve;
}

bool buildLookup(const std::vector<float>& composite, const std::vector<float>& red,
                 const std::vector<float>& green, const std::vector<float>& blue,
                 std::array<std::uint8_t, 1024>& bgra) {
    if (composite.size() < 256 || red.size() < 256 || green.size() < 256 || blue.size() < 256) {
        return false;
    }
    auto entry = [&](const std::vector<float>& channel, int i) {
        const int v =
            static_cast<int>(std::clamp(float(i) + channel[std::size_t(i)], 0.0f, 255.0f));
        return static_cast<std::uint8_t>(
            std::clamp(float(v) + composite[std::size_t(v)], 0.0f, 255.0f));
    };
    for (int i = 0; i < 256; ++i) {
        bgra[std::size_t(4 * i)] = entry(blue, i);
        bgra[std::size_t(4 * i + 1)] = entry(green, i);
        bgra[std::size_t(4 * i + 2)] = entry(red, i);
        bgra[std::size_t(4 * i + 3)] = 255;
    }
    return true;
}

std::array<float, 256> sampledChannel(const std::array<std::uint8_t, 1024>& bgra, int byteIndex) {
    std::array<float, 256> out{};
    for (int k = 0; k < 256; ++k) {
        const float x = float(k) / 255.0f * 256.0f - 0.5f;
        const float fl = std::floor(x);
        const float f = x - fl;
        const int i0 = std::clamp(int(fl), 0, 255);
        const int i1 = std::clamp(int(fl) + 1, 0, 255);
        const float a = bgra[std::size_t(4 * i0 + byteIndex)];
        const float b = bgra[std::size_t(4 * i1 + byteIndex)];
        out[std::size_t(k)] = (a + (b - a) * f) / 255.0f;
    }
    return out;
}

std::vector<Point> identityPoints() {
    return {{0.0, 0.0}, {0.5, 0.5}, {1.0, 1.0}};
}

}  // namespace gpu::ToneCurveSpline
