#pragma once

namespace foundation {
class URL;
}

// Download tracking: on a first launch the product's download-tracking page opens in the
// browser (only when the server-driven settings allow it and answer within 3 seconds);
// the page sends the user back with lirvane://donwloadtracking/<celebrity>?<query>, which
// is stored in the usage counters and stamped as DownloadTracking, once per installation. Keeps no
// state: one instance per use.
class LRVDownloadTrackingHandler {
  public:
    static constexpr double kSettingsWaitSeconds = 3.0;
    static constexpr const char* kPagePath = "/urlscheme/downloadtracking/";

    void applicationDidFinishLaunching();
    void launchedWithDownloadTracking(const foundation::URL& url);
    void openDownloadTrackingPage();
    // NO once the first welcome is passed; else whether tracking is still awaited.
    bool isFirstLaunching() const;
    void setIsFirstLaunching(bool firstLaunching);
    void sendDownloadTrackingLog(const foundation::URL& url);
};
