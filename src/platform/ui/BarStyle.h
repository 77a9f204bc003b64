#pragma once

namespace ui {

// The look of a navigation bar or a search bar.
enum class BarStyle { Default = 0, Black = 1 };

}  // namespace ui
