#pragma once

#include <string>

namespace graphics {

// A colour in device RGB with straight alpha, every component 0..1. A colour made
// from a white level remembers it, so that its components can be read back in the
// same form it was made in.
class Color {
  public:
    // Opaque black.
    Color() = default;
    Color(double red, double green, double blue, double alpha = 1.0);

    static Color rgb(double red, double green, double blue, double alpha = 1.0);
    // From 0..255 components (alpha stays 0..1), the way designers give them.
    static Color rgb255(int red, int green, int blue, double alpha = 1.0);
    static Color white(double white, double alpha = 1.0);  // a white level
    // "RRGGBB" or "#RRGGBB" (also "RRGGBBAA"). Malformed text gives clear and `ok` false.
    static Color fromHex(const std::string& hex, bool* ok = nullptr);

    // Named colours with the values of the phone platform.
    static Color black() { return white(0.0); }
    static Color darkGray() { return white(1.0 / 3.0); }
    static Color lightGray() { return white(2.0 / 3.0); }
    static Color white() { return white(1.0); }
    static Color gray() { return white(0.5); }
    static Color red() { return Color(1, 0, 0); }
    static Color green() { return Color(0, 1, 0); }
    static Color blue() { return Color(0, 0, 1); }
    static Color cyan() { return Color(0, 1, 1); }
    static Color yellow() { return Color(1, 1, 0); }
    static Color magenta() { return Color(1, 0, 1); }
    static Color orange() { return Color(1, 0.5, 0); }
    static Color purple() { return Color(0.5, 0, 0.5); }
    static Color brown() { return Color(0.6, 0.4, 0.2); }
    static Color clear() { return white(0.0, 0.0); }

    // Component reads (red(), green(), blue() are the named colours).
    double redComponent() const { return r_; }
    double greenComponent() const { return g_; }
    double blueComponent() const { return b_; }
    double alpha() const { return a_; }
    // Luma-free white level: exact for colours made with white(); for RGB colours the
    // mean of the three components.
    double whiteLevel() const;
    bool isWhiteForm() const { return whiteForm_; }

    // Reads in the RGB form (always succeeds) and in the white form (false for a colour
    // made in RGB, as the platform answers), each output optional.
    bool getRed(double* red, double* green, double* blue, double* alpha) const;
    bool getWhite(double* white, double* alpha) const;

    Color withAlpha(double alpha) const;
    // Components as bytes 0..255, rounded.
    unsigned char red8() const;
    unsigned char green8() const;
    unsigned char blue8() const;
    unsigned char alpha8() const;

    bool operator==(const Color& other) const;
    bool operator!=(const Color& other) const { return !(*this == other); }

  private:
    double r_ = 0, g_ = 0, b_ = 0, a_ = 1;
    bool whiteForm_ = false;
};

}  // namespace graphics
