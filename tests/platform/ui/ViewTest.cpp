/*
 * Checks single views and small view trees: geometry, subview order, ownership, hit testing,
 * layout, window hooks, attached objects and lookup by label. Many tests need no window; one is
 * created where window coordinates, layout turns or window hooks matter. Small subclasses count or
 * override a hook so that its effect can be seen from outside. Converted points are compared with
 * a tolerance because they pass through transforms, while plain frames are compared exactly.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

using namespace ui;

namespace {

// Adds nothing to UiFixture. It gives the tests their group name and is used again by the last
// test, after the namespace is reopened.
class ViewTest : public uitest::UiFixture {};

using uitest::expectNear;

TEST_F(ViewTest, FrameBoundsAndCenterAgree) {
    auto v = std::make_shared<View>(Rect(10, 20, 100, 50));
    EXPECT_EQ(v->bounds(), Rect(0, 0, 100, 50));
    // The centre is in the parent's coordinates: 10 + 100 / 2 = 60 and 20 + 50 / 2 = 45.
    EXPECT_EQ(v->center(), (Point{60, 45}));
    v->setCenter({100, 100});
    EXPECT_EQ(v->frame(), Rect(50, 75, 100, 50));
    v->setBounds(Rect(0, 0, 20, 10));
    // Changing the bounds size keeps the centre at (100, 100), so the origin moves: 100 - 10 = 90
    // and 100 - 5 = 95.
    EXPECT_EQ(v->frame(), Rect(90, 95, 20, 10));
    // A transform changes the frame, not the bounds.
    v->setTransform(AffineTransform::makeScale(2, 2));
    EXPECT_EQ(v->bounds(), Rect(0, 0, 20, 10));
    // Scaling works about the centre: 20 by 10 becomes 40 by 20 around (100, 100), so the origin
    // is (80, 90).
    EXPECT_EQ(v->frame(), Rect(80, 90, 40, 20));
}

TEST_F(ViewTest, TreeOperations) {
    auto parent = std::make_shared<View>(Rect(0, 0, 100, 100));
    auto a = std::make_shared<View>(), b = std::make_shared<View>(), c = std::make_shared<View>();
    parent->addSubview(a);
    parent->addSubview(b);
    // Index 0 is the back, so the order becomes c, a, b.
    parent->insertSubview(c, 0);
    EXPECT_EQ(parent->subviews(), (std::vector<std::shared_ptr<View>>{c, a, b}));
    parent->bringSubviewToFront(c);
    EXPECT_EQ(parent->subviews().back(), c);
    parent->sendSubviewToBack(b);
    EXPECT_EQ(parent->subviews().front(), b);
    // b is already a child, so it is moved and not added twice: b, a, c becomes a, b, c.
    parent->insertSubviewAboveSubview(b, a);
    EXPECT_EQ(parent->subviews(), (std::vector<std::shared_ptr<View>>{a, b, c}));
    EXPECT_EQ(a->superview(), parent);
    a->removeFromSuperview();
    EXPECT_EQ(a->superview(), nullptr);
    EXPECT_EQ(parent->subviews().size(), 2u);
    // Moving a view to another parent takes it from the first.
    auto other = std::make_shared<View>();
    other->addSubview(b);
    EXPECT_EQ(parent->subviews(), (std::vector<std::shared_ptr<View>>{c}));
    EXPECT_TRUE(b->isDescendantOfView(other));
    // A view cannot become its own ancestor's child.
    b->addSubview(other);
    // other is already b's parent, so the call is refused and other stays at the top of its tree;
    // a loop would make walks up the tree endless.
    EXPECT_EQ(other->superview(), nullptr);
}

TEST_F(ViewTest, ParentsOwnChildrenAndChildrenForgetDeadParents) {
    std::weak_ptr<View> weakChild;
    auto child = std::make_shared<View>();
    weakChild = child;
    {
        auto parent = std::make_shared<View>();
        parent->addSubview(child);
        // From here the parent's list of subviews is the sole owner, so the child still being
        // alive proves that the parent owns it.
        child.reset();
        EXPECT_FALSE(weakChild.expired());
        // Holds the child past its parent's end, to see that it then reports no superview instead
        // of a dangling one.
        auto keep = weakChild.lock();
        parent.reset();
        EXPECT_EQ(keep->superview(), nullptr);
    }
    // keep went out of scope with the block and was the last owner.
    EXPECT_TRUE(weakChild.expired());
}

TEST_F(ViewTest, ViewWithTagSearchesDepthFirstIncludingItself) {
    auto root = std::make_shared<View>();
    auto a = std::make_shared<View>(), b = std::make_shared<View>(),
         deep = std::make_shared<View>();
    root->addSubview(a);
    root->addSubview(b);
    a->addSubview(deep);
    deep->setTag(7);
    b->setTag(7);
    root->setTag(1);
    // Both deep and b carry tag 7. The search goes root, a, deep, b, so deep wins although b is
    // nearer to the root.
    EXPECT_EQ(root->viewWithTag(7), deep);
    EXPECT_EQ(root->viewWithTag(1), root);
    EXPECT_EQ(root->viewWithTag(99), nullptr);
}

TEST_F(ViewTest, ConversionFollowsBoundsOriginAndTransforms) {
    auto window = std::make_shared<Window>(Rect(0, 0, 320, 568));
    auto outer = std::make_shared<View>(Rect(10, 20, 200, 200));
    auto inner = std::make_shared<View>(Rect(50, 50, 100, 100));
    window->addSubview(outer);
    outer->addSubview(inner);
    // A null target stands for the window: 10 + 50 = 60 and 20 + 50 = 70.
    expectNear(inner->convertPointToView(Point{0, 0}, nullptr), {60, 70});
    expectNear(inner->convertPointFromView(Point{60, 70}, nullptr), {0, 0});
    // The bounds origin shifts the content (as a scroll offset does).
    outer->setBounds(Rect(0, 30, 200, 200));
    // A bounds origin of y 30 moves the content up by 30, so 70 becomes 40.
    expectNear(inner->convertPointToView(Point{0, 0}, window), {60, 40});
    outer->setBounds(Rect(0, 0, 200, 200));
    // Scaled by 2 about its centre (100, 100 in the outer view).
    inner->setTransform(AffineTransform::makeScale(2, 2));
    // The corner lies 50 before the centre on each axis; doubled, that is 100, so it lands at 100
    // - 100 = 0.
    expectNear(inner->convertPointToView(Point{0, 0}, outer.get()), {0, 0});
    expectNear(inner->convertPointToView(Point{50, 50}, outer.get()), {100, 100});
    // The way back halves the distance: 200 is 100 past the centre, which is 50 in the view, so 50
    // + 50 = 100.
    expectNear(inner->convertPointFromView(Point{200, 200}, outer.get()), {100, 100});
    // A quarter turn: the view's top-right corner goes to the bottom right.
    inner->setTransform(AffineTransform::makeRotation(M_PI / 2));
    // Relative to the centre the corner is (50, -50). The turn maps (x, y) to (-y, x), giving (50,
    // 50), so it ends at (150, 150).
    expectNear(inner->convertPointToView(Point{100, 0}, outer.get()), {150, 150});
    expectNear(inner->convertPointFromView(Point{150, 150}, outer.get()), {100, 0});
    // Rect conversion gives the bounding box.
    Rect r = inner->convertRectToView(Rect(0, 0, 100, 50), outer.get());
    // After the turn the 100 by 50 rectangle covers x 100 to 150 and y 50 to 150, so width and
    // height change places.
    EXPECT_NEAR(r.origin.x, 100, 1e-9);
    EXPECT_NEAR(r.size.width, 50, 1e-9);
    EXPECT_NEAR(r.size.height, 100, 1e-9);
    // Between siblings.
    auto sibling = std::make_shared<View>(Rect(0, 0, 10, 10));
    window->addSubview(sibling);
    inner->setTransform(AffineTransform::identity());
    // The siblings have no transform now, so the path up to the window and down again gives (60,
    // 70) as before.
    expectNear(sibling->convertPointFromView(Point{0, 0}, inner), {60, 70});
}

TEST_F(ViewTest, HitTestSkipsHiddenTransparentAndNonInteractiveViews) {
    auto root = std::make_shared<View>(Rect(0, 0, 100, 100));
    auto below = std::make_shared<View>(Rect(0, 0, 100, 100));
    auto above = std::make_shared<View>(Rect(0, 0, 100, 100));
    root->addSubview(below);
    root->addSubview(above);
    // The view added last is in front and is tried first.
    EXPECT_EQ(root->hitTest({50, 50}), above);
    struct Case {
        const char* name;
        std::function<void(View&)> change;
    } cases[] = {
        {"hidden", [](View& v) { v.setHidden(true); }},
        {"not interactive", [](View& v) { v.setUserInteractionEnabled(false); }},
        {"transparent", [](View& v) { v.setAlpha(0.0); }},
    };
    // Each case puts a full-size view in front that would take the hit; the change must let it
    // fall through to the view behind.
    for (auto& c : cases) {
        auto top = std::make_shared<View>(Rect(0, 0, 100, 100));
        root->addSubview(top);
        c.change(*top);
        EXPECT_EQ(root->hitTest({50, 50}), above) << c.name;
        // Removed again so that the next case is tested on its own.
        top->removeFromSuperview();
    }
    // Outside the root: nothing.
    EXPECT_EQ(root->hitTest({150, 50}), nullptr);
    // A subview sticking out of its parent is not hit outside the parent.
    auto small = std::make_shared<View>(Rect(0, 0, 10, 10));
    auto sticking = std::make_shared<View>(Rect(0, 0, 50, 50));
    above->addSubview(small);
    small->addSubview(sticking);
    // (5, 5) is inside both small and its oversized child, so the deepest view wins. (30, 30) is
    // inside the child but outside small, whose subtree is then skipped.
    EXPECT_EQ(root->hitTest({5, 5}), sticking);
    EXPECT_EQ(root->hitTest({30, 30}), above);
}

class FatFingerView : public View {
  public:
    using View::View;
    // Answers for 10 points around its bounds.
    bool pointInside(Point p, const Event*) override {
        // A negative inset enlarges the rectangle: bounds of 0 to 20 accept points from -10 to 30.
        return RectContainsPoint(RectInset(bounds(), -10, -10), p);
    }
};

TEST_F(ViewTest, HitTestUsesOverriddenPointInsideAndTransforms) {
    auto root = std::make_shared<View>(Rect(0, 0, 200, 200));
    auto fat = std::make_shared<FatFingerView>(Rect(50, 50, 20, 20));
    root->addSubview(fat);
    // In the view's own coordinates (45, 45) is (-5, -5), within the margin; (35, 35) is (-15,
    // -15), outside it, and falls to the root.
    EXPECT_EQ(root->hitTest({45, 45}), fat);
    EXPECT_EQ(root->hitTest({35, 35}), root);
    auto scaled = std::make_shared<View>(Rect(100, 100, 20, 20));
    scaled->setTransform(AffineTransform::makeScale(3, 3));  // covers 90..130
    root->addSubview(scaled);
    // The point is 18 before the centre at 110. Divided by the scale of 3 that is 6, so it falls
    // at 10 - 6 = 4, inside the bounds.
    EXPECT_EQ(root->hitTest({92, 92}), scaled);
}

class CountingLayoutView : public View {
  public:
    using View::View;
    int layouts = 0;
    // Counts passes, so the test can tell a merged request from a repeated one.
    void layoutSubviews() override { ++layouts; }
};

TEST_F(ViewTest, LayoutRunsOncePerTurnAndOnDemand) {
    auto window = std::make_shared<Window>();
    auto v = std::make_shared<CountingLayoutView>(Rect(0, 0, 10, 10));
    window->addSubview(v);
    advance(0);
    // A view that has just been added needs one layout, which runs in the next turn.
    EXPECT_EQ(v->layouts, 1);
    v->setNeedsLayout();
    v->setNeedsLayout();
    // Marking twice runs nothing by itself, and the next turn answers both marks with a single
    // pass.
    EXPECT_EQ(v->layouts, 1);
    advance(0);
    EXPECT_EQ(v->layouts, 2);
    v->setNeedsLayout();
    // Runs the pending layout at once, without waiting for a turn.
    v->layoutIfNeeded();
    EXPECT_EQ(v->layouts, 3);
    v->layoutIfNeeded();  // nothing to do
    EXPECT_EQ(v->layouts, 3);
    // A size change asks for layout; a move does not.
    v->setFrame(Rect(5, 5, 10, 10));
    EXPECT_FALSE(v->needsLayout());
    v->setFrame(Rect(5, 5, 20, 10));
    EXPECT_TRUE(v->needsLayout());
}

TEST_F(ViewTest, AutoresizingMasksFollowTheParentsSize) {
    auto parent = std::make_shared<View>(Rect(0, 0, 100, 100));
    auto width = std::make_shared<View>(Rect(10, 10, 80, 20));
    width->setAutoresizingMask(ViewAutoresizingFlexibleWidth);
    auto bottom = std::make_shared<View>(Rect(0, 80, 100, 20));
    bottom->setAutoresizingMask(ViewAutoresizingFlexibleTopMargin | ViewAutoresizingFlexibleWidth);
    auto fixed = std::make_shared<View>(Rect(10, 10, 10, 10));
    parent->addSubview(width);
    parent->addSubview(bottom);
    parent->addSubview(fixed);
    parent->setFrame(Rect(0, 0, 200, 150));
    // The margins of 10 on each side stay and the width takes up the growth: 200 - 10 - 10 = 180.
    EXPECT_EQ(width->frame(), Rect(10, 10, 180, 20));
    // The parent grew by 50 in height and the top margin takes it all, 80 + 50 = 130, which keeps
    // the view at the bottom edge.
    EXPECT_EQ(bottom->frame(), Rect(0, 130, 200, 20));
    EXPECT_EQ(fixed->frame(), Rect(10, 10, 10, 10));
    parent->setAutoresizesSubviews(false);
    parent->setFrame(Rect(0, 0, 100, 100));
    // With resizing switched off the child keeps its 180 points, although the parent is now just
    // 100 wide.
    EXPECT_EQ(width->frame(), Rect(10, 10, 180, 20));
}

TEST_F(ViewTest, SizeToFitKeepsTheOrigin) {
    auto label = std::make_shared<Label>(Rect(5, 6, 1, 1));
    label->setText("Hello");
    label->setFont(graphics::Font::systemFont(14));
    label->sizeToFit();
    EXPECT_EQ(label->frame().origin, (Point{5, 6}));
    // Loose lower limits, since the exact size depends on the font's metrics.
    EXPECT_GT(label->frame().size.width, 20);
    EXPECT_GT(label->frame().size.height, 10);
    auto wider = label->frame().size.width;
    label->setText("Hello, world");
    label->sizeToFit();
    EXPECT_GT(label->frame().size.width, wider);
    label->setText(std::nullopt);
    label->sizeToFit();
    // Without text there is nothing to fit, so the size drops to zero.
    EXPECT_EQ(label->frame().size, (Size{0, 0}));
}

TEST_F(ViewTest, WindowHooksRunWhenASubtreeEntersAndLeaves) {
    struct Hooked : View {
        int did = 0;
        Window* seen = nullptr;
        // Records the window being entered, or null when leaving, so the last value tells which
        // way the view went.
        void willMoveToWindow(Window* w) override { seen = w; }
        void didMoveToWindow() override { ++did; }
    };
    auto window = std::make_shared<Window>();
    auto parent = std::make_shared<View>();
    auto child = std::make_shared<Hooked>();
    parent->addSubview(child);
    EXPECT_EQ(child->did, 0);
    window->addSubview(parent);
    // Only the parent was added, so the hooks must be passed down to its subviews.
    EXPECT_EQ(child->did, 1);
    EXPECT_EQ(child->seen, window.get());
    EXPECT_EQ(child->window(), window);
    parent->removeFromSuperview();
    // Leaving counts as a move as well, so the hook runs a second time, now with no window.
    EXPECT_EQ(child->did, 2);
    EXPECT_EQ(child->seen, nullptr);
    EXPECT_EQ(child->window(), nullptr);
}

}  // namespace

TEST(ViewAssociationTest, StrongAndWeakAttachmentsUnderTheirOwnKeys) {
    // The address is the key, not the value: both hold 0 and still name two separate slots.
    static const char cacheKey = 0;
    static const char tagKey = 0;
    auto view = std::make_shared<ui::View>();
    EXPECT_EQ(view->associatedObject(&cacheKey), nullptr);

    // The view is the one owner of this string, so finding it later shows that the attachment is
    // strong.
    view->setAssociatedObject(&cacheKey, std::make_shared<std::string>("cache"));
    auto tag = std::make_shared<int>(7);
    view->setWeakAssociatedObject(&tagKey, tag);
    ASSERT_NE(view->associatedObject(&cacheKey), nullptr);
    // Attachments come back without their type, so the caller must cast to the same type it
    // stored.
    EXPECT_EQ(*std::static_pointer_cast<std::string>(view->associatedObject(&cacheKey)), "cache");
    EXPECT_EQ(std::static_pointer_cast<int>(view->associatedObject(&tagKey)), tag);

    tag.reset();  // a weak attachment does not keep its object
    EXPECT_EQ(view->associatedObject(&tagKey), nullptr);
    // Setting null clears the slot, after which it reads like a key that was never set.
    view->setAssociatedObject(&cacheKey, nullptr);
    EXPECT_EQ(view->associatedObject(&cacheKey), nullptr);
}

#include "platform/ui/Button.h"

namespace {

// The later a view is added, the nearer the front it is, so the order of the three addSubview()
// calls decides which "OK" is found.
TEST_F(ViewTest, FindsTheFrontMostVisibleViewByWhatAPersonSees) {
    auto root = std::make_shared<View>(Rect(0, 0, 100, 100));
    auto back = std::make_shared<Label>(Rect(0, 0, 50, 20));
    back->setText(std::string("OK"));
    auto button = Button::buttonWithType(ButtonType::Custom);
    button->setTitle(std::string("OK"), ControlStateNormal);
    auto icon = std::make_shared<View>(Rect(0, 0, 10, 10));
    icon->setAccessibilityLabel(std::string("Close"));
    root->addSubview(back);
    root->addSubview(button);
    root->addSubview(icon);

    // No label was set on the button or on the text view; each one answers with the text it shows.
    EXPECT_EQ(button->accessibilityLabel(), std::optional<std::string>("OK"));
    EXPECT_EQ(back->accessibilityLabel(), std::optional<std::string>("OK"));
    // The front-most first, and the button rather than its own title label.
    EXPECT_EQ(root->viewWithAccessibilityLabel("OK"), button);
    EXPECT_EQ(root->viewWithAccessibilityLabel("Close"), icon);
    button->setHidden(true);
    // A hidden view is passed over, so the text view behind the button now answers.
    EXPECT_EQ(root->viewWithAccessibilityLabel("OK"), back);
    // A label set explicitly takes the place of the title, so the button is now found as "Go".
    button->setAccessibilityLabel(std::string("Go"));
    button->setHidden(false);
    EXPECT_EQ(root->viewWithAccessibilityLabel("Go"), button);
    EXPECT_EQ(root->viewWithAccessibilityLabel("Nothing"), nullptr);
}

}  // namespace
