#pragma once

struct TimelinePorts;

// The post thread's ports on the service's posts, comments, likes and reports, the account
// (the home timeline's too) and the usage log.
class PostThreadAdapters {
  public:
    static void add(TimelinePorts& ports);
};
