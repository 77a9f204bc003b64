#pragma once

class Carrovel;
namespace ui {
class ScrollView;
}

// What an endless pager tells about its moves. Every method is optional.
class CarrovelDelegate {
  public:
    virtual ~CarrovelDelegate() = default;
    virtual void pagingViewWillBeginDragging(Carrovel& pagingView, ui::ScrollView& scrollView) {}
    virtual void pagingViewDidScroll(Carrovel& pagingView, ui::ScrollView& scrollView) {}
    virtual void pagingViewDidEndDragging(Carrovel& pagingView, ui::ScrollView& scrollView) {}
    virtual void pagingViewWillBeginDecelerating(Carrovel& pagingView, ui::ScrollView& scrollView) {
    }
    // After a move that rotated the pages, with the logical index of the page shown.
    virtual void pagingViewDidEndDecelerating(Carrovel& pagingView, ui::ScrollView& scrollView,
                                              long atPageIndex) {}
};
