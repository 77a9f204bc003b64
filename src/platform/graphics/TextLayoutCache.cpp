#include "platform/graphics/TextLayoutCache.h"

#include <glib-object.h>
#include <pango/pango-layout.h>

namespace graphics {

void TextLayoutCache::Unref::operator()(PangoLayout* layout) const {
    g_object_unref(layout);
}

TextLayoutCache::TextLayoutCache(std::size_t maxEntries, std::size_t maxBytes)
    : maxEntries_(maxEntries), maxBytes_(maxBytes) {}

TextLayoutCache::~TextLayoutCache() = default;

TextLayoutCache::Layout TextLayoutCache::find(const std::string& key) {
    auto it = index_.find(key);
    if (it == index_.end())
        return {};
    recent_.splice(recent_.begin(), recent_, it->second);
    return Layout(PANGO_LAYOUT(g_object_ref(it->second->layout.get())));
}

void TextLayoutCache::insert(const std::string& key, const Layout& layout, std::size_t bytes) {
    if (auto it = index_.find(key); it != index_.end())
        erase(it->second);
    if (!layout || maxEntries_ == 0 || bytes > maxBytes_ / 4)
        return;
    recent_.push_front({key, Layout(PANGO_LAYOUT(g_object_ref(layout.get()))), bytes});
    // The key's characters live in the list's node, which never moves.
    index_.emplace(recent_.front().key, recent_.begin());
    bytes_ += bytes;
    while (index_.size() > maxEntries_ || bytes_ > maxBytes_)
        erase(std::prev(recent_.end()));
}

void TextLayoutCache::erase(std::list<Entry>::iterator entry) {
    index_.erase(entry->key);
    bytes_ -= entry->bytes;
    recent_.erase(entry);
}

void TextLayoutCache::clear() {
    index_.clear();
    recent_.clear();
    bytes_ = 0;
}

}  // namespace graphics
