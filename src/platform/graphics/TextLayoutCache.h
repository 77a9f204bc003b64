#pragma once

#include <cstddef>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

using PangoLayout = struct _PangoLayout;

namespace graphics {

// Laid-out texts kept for drawing and measuring again: laying out and shaping a label costs
// far more than showing it, and a screen draws the same labels at the same widths frame after
// frame. Keyed by everything that decides the layout; the least recently used go first once
// the count or the bytes pass their bounds. Not thread-safe: its user holds the text
// engine's lock, as for every pango object.
class TextLayoutCache {
  public:
    struct Unref {
        void operator()(PangoLayout* layout) const;
    };
    // A reference of its own to a layout, which stays valid whatever the cache drops.
    using Layout = std::unique_ptr<PangoLayout, Unref>;

    TextLayoutCache(std::size_t maxEntries, std::size_t maxBytes);
    ~TextLayoutCache();
    TextLayoutCache(const TextLayoutCache&) = delete;
    TextLayoutCache& operator=(const TextLayoutCache&) = delete;

    // The layout kept under `key`, now the most recently used; empty when none is.
    Layout find(const std::string& key);
    // Keeps `layout` under `key`, in place of what was there, counted as `bytes`. One that
    // would take more than a quarter of the byte bound is not kept.
    void insert(const std::string& key, const Layout& layout, std::size_t bytes);
    void clear();

    std::size_t size() const { return index_.size(); }
    std::size_t bytes() const { return bytes_; }

  private:
    struct Entry {
        std::string key;
        Layout layout;
        std::size_t bytes = 0;
    };
    void erase(std::list<Entry>::iterator entry);

    std::size_t maxEntries_;
    std::size_t maxBytes_;
    std::size_t bytes_ = 0;
    std::list<Entry> recent_;  // the most recently used first
    std::unordered_map<std::string_view, std::list<Entry>::iterator> index_;
};

}  // namespace graphics
