/*
 * Renders a view tree without a window, into an image or into a context that is then dropped, and
 * writes images to disk as PNG. Both renderings settle layout before drawing and use a Renderer of
 * their own, so no cached surfaces carry over between calls.
 */
#include "platform/display/Screenshot.h"

#include <fstream>
#include <system_error>

#include "platform/display/Renderer.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/ImageIO.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"

namespace display {

graphics::Image Screenshot::capture(ui::View& root, double scale) {
    // Negated so that a NaN scale, like zero or a negative one, falls back to the main screen's.
    if (!(scale > 0))
        scale = ui::Screen::mainScreen().scale();
    ui::View::layoutPendingViews();
    root.layoutIfNeeded();
    Renderer renderer;
    return renderer.snapshot(root, scale);
}

void Screenshot::drawOffScreen(ui::View& root, double scale) {
    if (!(scale > 0))
        scale = ui::Screen::mainScreen().scale();
    ui::View::layoutPendingViews();
    root.layoutIfNeeded();
    const ui::Rect frame = root.frame();
    graphics::Context context(graphics::Size{frame.width(), frame.height()}, true, scale);
    context.setFillColor(graphics::Color::white());
    context.fillRect(graphics::Rect(0, 0, frame.width(), frame.height()));
    Renderer renderer;
    renderer.draw(context, root);
}

bool Screenshot::writePNG(const graphics::Image& image, const std::filesystem::path& path) {
    if (image.empty())
        return false;
    std::vector<std::uint8_t> bytes = graphics::encodePNG(image);
    if (bytes.empty())
        return false;
    // Appending to the name (shot.png gives shot.png.part) keeps the temporary in the target's
    // directory, where a rename can replace the target in one step.
    std::filesystem::path temporary = path;
    temporary += ".part";
    {
        // The inner scope closes the stream, flushing its buffer, before the rename.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out)
            return false;
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        if (!out)
            return false;
    }
    std::error_code ec;
    std::filesystem::rename(temporary, path, ec);
    if (ec) {
        std::filesystem::remove(temporary, ec);
        return false;
    }
    return true;
}

}  // namespace display
