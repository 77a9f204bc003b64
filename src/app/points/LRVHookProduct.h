#pragma once

#include <cstdint>
#include <string>

// A seller's product that members apply for (or buy) with points.
class LRVHookProduct {
  public:
    LRVHookProduct(std::string productID, std::int64_t sellerSNSIdentifier)
        : productID_(std::move(productID)), sellerSNSIdentifier_(sellerSNSIdentifier) {}

    const std::string& productID() const { return productID_; }
    std::int64_t sellerSNSIdentifier() const { return sellerSNSIdentifier_; }

  private:
    std::string productID_;
    std::int64_t sellerSNSIdentifier_;
};
