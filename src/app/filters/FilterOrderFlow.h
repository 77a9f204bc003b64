#pragma once

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "app/filters/FiltersPorts.h"

// What the filter order screen decides: a working copy of the list, which rows move and
// switch (the plain filter neither moves nor switches off), the stamps of each change with
// the places counted from the plain filter, and Done handing the copy to the library only
// when something changed.
//
// Main thread only. Nothing reaches the library's filters before Done.
class FilterOrderFlow {
  public:
    using Filter = std::shared_ptr<LirvaneFilter>;
    // The platform's not-found index.
    static constexpr long kNotFound = INT_MAX;

    // What a row's picture shows.
    enum class Thumbnail { Plain, OnDevice, Present, Locked };

    explicit FilterOrderFlow(FiltersPorts ports);

    // The screen's view has loaded: the library is saved as it stands.
    void loaded();
    // Each appearance starts again from a copy of the library's list.
    void appear();

    const std::vector<Filter>& list() const { return list_; }
    bool isChanged() const { return isChanged_; }
    long indexOfNormalFilter() const;
    bool canMove(long row) const;
    Thumbnail thumbnailAt(long row) const;

    // False (nothing done) for a row outside the list.
    bool move(long from, long to);
    // False for the plain filter and for a row outside the list.
    bool setOn(long row, bool on);
    // True when the list went to the library.
    bool done();

    // "%ld", or "-%ld" of the magnitude for a negative place.
    static std::string placeText(long place);

  private:
    bool holds(long row) const;

    FiltersPorts ports_;
    std::vector<Filter> list_;
    bool isChanged_ = false;
};
