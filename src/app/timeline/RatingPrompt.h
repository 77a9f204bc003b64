#pragma once

// Where the member's doings that are worth asking for a rating of the application are counted.
class RatingPrompt {
  public:
    virtual ~RatingPrompt() = default;
    // The member did something worth a rating prompt.
    virtual void significantEvent() = 0;
};
