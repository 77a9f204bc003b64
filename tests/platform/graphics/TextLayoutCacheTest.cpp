/*
 * Checks the bounds of TextLayoutCache: a count of entries and a total of bytes, where the caller
 * states each layout's bytes at insert. Going over either bound pushes out the entry unused for
 * longest, and find counts as a use, so the order of calls in these tests decides what remains.
 */
#include <string>

#include <gtest/gtest.h>
#include <pango/pango-layout.h>

#include "platform/graphics/TextEngine.h"
#include "platform/graphics/TextLayoutCache.h"

using namespace graphics;

namespace {

TextLayoutCache::Layout newLayout(const char* text) {
    auto& engine = TextEngine::shared();
    // The engine's context is shared, so its lock is held while a layout is made on it and given
    // its text.
    auto lock = engine.lock();
    TextLayoutCache::Layout layout(pango_layout_new(engine.context()));
    pango_layout_set_text(layout.get(), text, -1);
    return layout;
}

// A miss becomes "(none)", so a failed comparison prints readable text and no null layout reaches
// Pango.
std::string textOf(const TextLayoutCache::Layout& layout) {
    return layout ? pango_layout_get_text(layout.get()) : "(none)";
}

}  // namespace

TEST(TextLayoutCacheTest, KeepsTheMostRecentlyUsedWithinItsCount) {
    TextLayoutCache cache(2, 1 << 20);
    cache.insert("a", newLayout("A"), 10);
    cache.insert("b", newLayout("B"), 10);
    EXPECT_EQ(textOf(cache.find("a")), "A");  // now the most recent
    cache.insert("c", newLayout("C"), 10);
    EXPECT_EQ(cache.size(), 2u);
    EXPECT_FALSE(cache.find("b"));
    EXPECT_EQ(textOf(cache.find("a")), "A");
    EXPECT_EQ(textOf(cache.find("c")), "C");
    EXPECT_EQ(cache.bytes(), 20u);
}

TEST(TextLayoutCacheTest, KeepsWithinItsBytes) {
    TextLayoutCache cache(100, 400);
    for (const char* key : {"a", "b", "c", "d"})
        cache.insert(key, newLayout(key), 100);
    EXPECT_EQ(cache.bytes(), 400u);  // the bound itself
    // 400 + 1 is over the bound, so "a", the oldest, goes: 401 - 100 = 301.
    cache.insert("e", newLayout("E"), 1);
    EXPECT_EQ(cache.size(), 4u);
    EXPECT_FALSE(cache.find("a"));
    EXPECT_EQ(cache.bytes(), 301u);
    // A quarter of the bound is kept, more is not (and leaves the others be).
    cache.insert("f", newLayout("F"), 101);
    EXPECT_FALSE(cache.find("f"));
    // 100 is exactly a quarter of 400 and is kept; 301 + 100 = 401 pushes out "b", leaving c, d, e
    // and g.
    cache.insert("g", newLayout("G"), 100);
    EXPECT_EQ(textOf(cache.find("g")), "G");
    EXPECT_EQ(cache.size(), 4u);
}

TEST(TextLayoutCacheTest, ALayoutKeptAgainReplacesTheOldOne) {
    TextLayoutCache cache(4, 1000);
    cache.insert("a", newLayout("old"), 100);
    cache.insert("a", newLayout("new"), 50);
    EXPECT_EQ(textOf(cache.find("a")), "new");
    EXPECT_EQ(cache.size(), 1u);
    EXPECT_EQ(cache.bytes(), 50u);
    // One too large to keep drops the old one rather than leave it standing for the key.
    cache.insert("a", newLayout("huge"), 1000);
    EXPECT_FALSE(cache.find("a"));
    EXPECT_EQ(cache.bytes(), 0u);
}

TEST(TextLayoutCacheTest, AFoundLayoutOutlivesItsEntry) {
    TextLayoutCache cache(1, 1000);
    cache.insert("a", newLayout("A"), 10);
    // The held layout must own a reference of its own: inserting "b" evicts the entry and clear
    // empties the cache before its text is read.
    TextLayoutCache::Layout held = cache.find("a");
    cache.insert("b", newLayout("B"), 10);
    cache.clear();
    EXPECT_EQ(cache.size(), 0u);
    EXPECT_EQ(cache.bytes(), 0u);
    EXPECT_EQ(textOf(held), "A");
}
