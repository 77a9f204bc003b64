#pragma once

struct TimelinePorts;
struct TimelineRequester;

// The timeline feature's ports on the popular and official lists' managers, the application
// settings, the hashtag store, the image cache and the observers of those, with the ports
// every feature shares. Each call reaches the shared object of that moment (tests replace them
// between cases).
class TimelinePortAdapters {
  public:
    static TimelinePorts make();
    // The member signed in now, as the timeline's lists and comments are asked for.
    static TimelineRequester requester();
};
