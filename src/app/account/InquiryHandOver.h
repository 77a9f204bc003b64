#pragma once

#include <memory>

class LRVInquiry;

// The inquiry details (`LRVInquiryDetailsViewController`), opened from the categories: the
// category picked.
struct InquiryHandOver {
    std::shared_ptr<LRVInquiry> inquiry{};
};
