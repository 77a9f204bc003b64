#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/graphics/Color.h"
#include "platform/ui/Geometry.h"

namespace ui {

class View;

using AnimationValue =
    std::variant<std::monostate, double, Point, Size, Rect, AffineTransform, graphics::Color>;

enum class MediaTimingFunction { Default, Linear, EaseIn, EaseOut, EaseInEaseOut };
enum class FillMode { Removed, Forwards, Backwards, Both };

inline constexpr double kRepeatForever = std::numeric_limits<double>::infinity();

// A property animation from one value to another. View animations record themselves
// in this form as well ("position", "bounds", "opacity", "transform", "backgroundColor").
struct BasicAnimation {
    std::string keyPath;
    AnimationValue fromValue;
    AnimationValue toValue;
    AnimationValue byValue;
    double duration = 0.25;
    double beginTime = 0;  // clock time the animation starts; set when added if 0
    bool autoreverses = false;
    double repeatCount = 0;  // kRepeatForever for ever
    MediaTimingFunction timingFunction = MediaTimingFunction::Default;
    FillMode fillMode = FillMode::Removed;
    bool removedOnCompletion = true;
    // A view animation made without the allow-user-interaction option keeps touches
    // away from the view while it runs.
    bool allowsUserInteraction = true;
    // Told once when the animation stops: finished = false when it was removed early.
    std::function<void(bool finished)> didStop;

    // The whole run: every repeat, both ways when it autoreverses.
    double activeDuration() const;
};

enum class TransitionType { Fade, MoveIn, Push, Reveal };
enum class TransitionSubtype { None, FromRight, FromLeft, FromTop, FromBottom };

// A transition of the layer's whole content.
struct Transition {
    TransitionType type = TransitionType::Fade;
    TransitionSubtype subtype = TransitionSubtype::None;
    double duration = 0.25;
    double beginTime = 0;
    MediaTimingFunction timingFunction = MediaTimingFunction::Default;
    std::function<void(bool finished)> didStop;
};

// The drawing state of a view that is not a view property, and the animations running
// on it. Tests and the renderer read the animations from here.
class Layer {
  public:
    using Entry = std::variant<BasicAnimation, Transition>;

    explicit Layer(View* owner = nullptr) : owner_(owner) {}
    ~Layer();
    Layer(const Layer&) = delete;
    Layer& operator=(const Layer&) = delete;

    View* owner() const { return owner_; }

    double cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(double r) { set(cornerRadius_, r); }
    bool masksToBounds() const { return masksToBounds_; }
    void setMasksToBounds(bool m) { set(masksToBounds_, m); }
    double borderWidth() const { return borderWidth_; }
    void setBorderWidth(double w) { set(borderWidth_, w); }
    graphics::Color borderColor() const { return borderColor_; }
    void setBorderColor(const graphics::Color& c) { set(borderColor_, c); }
    std::optional<graphics::Color> shadowColor() const { return shadowColor_; }
    void setShadowColor(const std::optional<graphics::Color>& c) { set(shadowColor_, c); }
    Size shadowOffset() const { return shadowOffset_; }
    void setShadowOffset(Size s) { set(shadowOffset_, s); }
    double shadowOpacity() const { return shadowOpacity_; }
    void setShadowOpacity(double o) { set(shadowOpacity_, o); }
    double shadowRadius() const { return shadowRadius_; }
    void setShadowRadius(double r) { set(shadowRadius_, r); }
    bool shouldRasterize() const { return shouldRasterize_; }
    void setShouldRasterize(bool r) { set(shouldRasterize_, r); }
    double rasterizationScale() const { return rasterizationScale_; }
    void setRasterizationScale(double s) { set(rasterizationScale_, s); }
    // A transform of the layer's content on top of the view's own.
    AffineTransform affineTransform() const { return transform_; }
    void setAffineTransform(const AffineTransform& t) { set(transform_, t); }

    // Adds (or, under a key in use, replaces) an animation. A replaced one stops with
    // finished = false. An empty key adds a keyless animation.
    void addAnimation(BasicAnimation animation, const std::string& forKey);
    void addAnimation(Transition transition, const std::string& forKey);
    void removeAnimationForKey(const std::string& key);
    void removeAllAnimations();
    const BasicAnimation* animationForKey(const std::string& key) const;
    const Transition* transitionForKey(const std::string& key) const;
    std::vector<std::string> animationKeys() const;
    // Whether an animation that keeps touches away runs now.
    bool blocksInteraction() const;
    // Every running entry, in the order added.
    const std::vector<std::pair<std::string, Entry>>& animations() const { return entries_; }

  private:
    // Sets a drawing value; a change is shown at the next render of the owner's window, where
    // the owner and its subviews showed before it and where they show after it (a clip or a
    // transform changes where that is).
    template <class T>
    void set(T& field, const T& value) {
        if (field == value)
            return;
        willChange();
        field = value;
        changed();
    }
    void willChange();
    void changed();
    void add(const std::string& key, Entry entry, double begin, double total, bool remove);
    void finish(std::uint64_t serial);
    void stopEntry(std::pair<std::string, Entry>& entry, bool finished);

    View* owner_;
    double cornerRadius_ = 0;
    bool masksToBounds_ = false;
    double borderWidth_ = 0;
    graphics::Color borderColor_ = graphics::Color::black();
    std::optional<graphics::Color> shadowColor_;
    Size shadowOffset_{0, -3};
    double shadowOpacity_ = 0;
    double shadowRadius_ = 3;
    bool shouldRasterize_ = false;
    double rasterizationScale_ = 1;
    AffineTransform transform_;

    std::vector<std::pair<std::string, Entry>> entries_;
    std::vector<std::uint64_t> serials_;  // parallel to entries_
    std::vector<std::uint64_t> timers_;   // parallel to entries_ (0: none)
    std::uint64_t nextSerial_ = 1;
};

}  // namespace ui
