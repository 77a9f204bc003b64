#pragma once

// What the list-scrolling benchmarks share: one frame of a table scrolled a step at a
// time, wrapping to the top at the end.

#include <benchmark/benchmark.h>

#include "platform/display/Renderer.h"
#include "platform/graphics/Context.h"
#include "platform/ui/TableView.h"

namespace tablescrollbench {

// A step of the scroll, the layout and the @2x drawing of what shows.
inline void scrollFrame(ui::TableView& table, display::Renderer& renderer, double& offset,
                        double step = 40) {
    const double height = table.frame().height();
    offset += step;
    if (offset > table.contentSize().height - height)
        offset = 0;
    table.setContentOffset({0, offset});
    table.layoutIfNeeded();
    graphics::Context context({table.frame().width(), height}, true, 2);
    renderer.draw(context, table);
}

// The table laid out once with what it shows, then one scroll frame per iteration.
inline void scrollFrames(benchmark::State& state, ui::TableView& table) {
    table.reloadData();
    table.layoutIfNeeded();
    display::Renderer renderer;
    double offset = 0;
    for (auto _ : state)
        scrollFrame(table, renderer, offset);
}

}  // namespace tablescrollbench
