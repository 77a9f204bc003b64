#pragma once

// One fuzz input: a web page, parsed, laid out at a phone's width and hit-tested the way
// the web view does it.

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/ui/WebDocument.h"

namespace htmlfuzz {

inline int fuzzOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string html(reinterpret_cast<const char*>(data), size);
    ui::WebDocument document = ui::WebDocument::parse(html);
    (void)document.title();
    const double height = document.layout(320);
    for (double y : {0.0, 10.0, height / 2, height - 1}) {
        for (double x : {0.0, 20.0, 160.0})
            (void)document.linkAt({x, y});
    }
    // The first and the last link, as a test or the keyboard would reach them.
    if (!document.links().empty()) {
        if (auto rect = document.linkRect(0))
            (void)document.linkAt({rect->x() + rect->width() / 2, rect->y() + rect->height() / 2});
        (void)document.linkRect(document.links().size() - 1);
    }
    (void)document.anchorOffset("top");
    (void)document.removeLinkTargets("_blank");
    return 0;
}

}  // namespace htmlfuzz
