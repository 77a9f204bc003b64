#pragma once

#include <string>

namespace localservice {

// The photos and icons of the seeded world, drawn with the application's pictograms: small,
// flat pictures of a few scenes, the same bytes on every run.
class SeedPictures {
  public:
    enum class Scene {
        Sunset,
        Harbour,
        Sky,
        Cat,
        Food,
        Coffee,
        Flowers,
        Night,
        Mountain,
        Forest,
        Welcome,  // the official account's camera
        Filters,  // the official account's palette
        Shop,     // the shop's star
    };
    enum class Motif { Camera, Star, Sparkle, House, Lightning, Clock, Palette, Frame };

    // A square JPEG photo of `side` pixels; `variant` shifts its colours a little.
    static std::string photo(Scene scene, int variant, int side = kPhotoSide);
    // A square JPEG icon: the motif in white on a disc of the colour (0xRRGGBB).
    static std::string icon(Motif motif, unsigned rgb, int side = kIconSide);

    static constexpr int kPhotoSide = 320;
    static constexpr int kIconSide = 120;
};

}  // namespace localservice
