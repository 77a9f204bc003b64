#pragma once

// Which page of the official notices the older news screen asks for next: none while one
// is on its way or once a page brought nothing new, and only when the list is scrolled past
// its end. Main thread only.
class OfficialNewsPages {
  public:
    static constexpr long kPageSize = 20;

    // A new appearance starts again from the first page.
    void reset();
    // The first page's answer (or the stored list): the next page asked is the number of
    // whole pages held.
    void firstPageHeld(long count);
    // Whether a scroll to `offset` of a list `contentHeight` high in a frame `frameHeight`
    // high asks for the next page.
    bool shouldLoadNext(double offset, double contentHeight, double frameHeight) const;
    // The page to ask for; no other is asked until `endLoading`.
    long beginNext();
    // The next page's answer, with the number of notices held before and after it. A page
    // that added none is the last.
    void nextAnswered(long before, long after);
    // The answer (or the failure) has been shown.
    void endLoading();

    bool isLimited() const { return isLimited_; }
    bool isLoading() const { return isLoading_; }
    long loadedPage() const { return loadedPage_; }

  private:
    bool isLimited_ = false;
    bool isLoading_ = false;
    long loadedPage_ = 0;
};
