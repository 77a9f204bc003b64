/*
 * Holds the data for one tab as plain values. The setters just store what they are given, so a
 * change made here does not by itself tell a bar to redraw. TabBarController collects these items
 * from its children and hands them to the bar.
 */
#pragma once

#include <optional>
#include <string>

#include "platform/graphics/Image.h"
#include "platform/ui/Object.h"

namespace ui {

// One tab's title, image and badge.
class TabBarItem : public Object {
  public:
    TabBarItem() = default;
    TabBarItem(const std::optional<std::string>& title, const graphics::Image& image, long tag)
        : title_(title), image_(image), tag_(tag) {}

    const std::optional<std::string>& title() const { return title_; }
    void setTitle(const std::optional<std::string>& title) { title_ = title; }
    const graphics::Image& image() const { return image_; }
    void setImage(const graphics::Image& image) { image_ = image; }
    const graphics::Image& selectedImage() const { return selectedImage_; }
    void setSelectedImage(const graphics::Image& image) { selectedImage_ = image; }
    // An optional keeps having no badge apart from a badge with empty text.
    const std::optional<std::string>& badgeValue() const { return badgeValue_; }
    void setBadgeValue(const std::optional<std::string>& value) { badgeValue_ = value; }
    long tag() const { return tag_; }
    void setTag(long tag) { tag_ = tag; }

  private:
    std::optional<std::string> title_;
    graphics::Image image_;
    // Not set by the constructor, so it stays a default image until setSelectedImage is called.
    graphics::Image selectedImage_;
    std::optional<std::string> badgeValue_;
    long tag_ = 0;
};

}  // namespace ui
