#pragma once

#include <memory>

class CustomGPUImageFilterGroup;

// The ZEDEVAZ looks: the photo multiplied, soft-lit and screened with its own Zedevaz (and
// skin-tone) remaps in three strengths.
class StaticFilterZedevaz {
  public:
    using Group = std::shared_ptr<CustomGPUImageFilterGroup>;

    // 0 landscape (Fukei), 1 high middle, any other type low middle.
    static Group zedevazFilterWithType(long type);
    static Group zedevazFukei();
    static Group zedevazHighMiddle();
    static Group zedevazLowMiddle();
};
