// The catalogue of fixed looks: every entry's layout, the families with their mirrored and
// face variants, the picture sets, the Zedevaz entries, the colour steps, the measurement
// and the adjustment groups.

#include <cmath>
#include <map>

#include "LookTestSupport.h"
#include "app/filters/CustomGPUImageFilterGroup.h"
#include "app/filters/GPUFilterList.h"
#include "app/filters/GPUImageBilateral2Filter.h"
#include "app/filters/GPUImageLevelFilter.h"
#include "app/filters/GPUImageTiltShiftRotationFilter.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/gpu/GPUImageAlphaBlendFilter.h"
#include "platform/gpu/GPUImageBrightnessFilter.h"
#include "platform/gpu/GPUImageContrastFilter.h"
#include "platform/gpu/GPUImageGaussianSelectiveBlurFilter.h"
#include "platform/gpu/GPUImageLightenBlendFilter.h"
#include "platform/gpu/GPUImageMultiplyBlendFilter.h"
#include "platform/gpu/GPUImageSaturationFilter.h"
#include "platform/gpu/GPUImageScreenBlendFilter.h"
#include "platform/gpu/GPUImageToneCurveFilter.h"

namespace {

using Lines = std::vector<std::string>;

// Checks the catalogue at two levels. planOfEntry gives an entry's steps as text, which the tables
// compare in full, while filterWithName and builderWithName build real groups, whose filters,
// links and rendered colours are then sampled. Each test gets a fresh list, but the values in
// UserDefaults are shared and steer some of the entries.
class GPUFilterListTest : public testsupport::Fixture {
  protected:
    GPUFilterList list;
    // The application's own images, with the catalogue's package files under "catalogue".
    std::string packageFolder() const {
        return (foundation::Bundle::main().resourcePath() / "images" / "catalogue").string();
    }
};

// One family as three entries: plain, mirrored and face. The levels texts read min/mid/max, so
// "46/1.89/187" stands for min 46, mid 1.89 and max 187. The face steps are written out in full
// because they don't follow from the plain ones by a rule: flower2 reuses its third picture, and
// kokage replaces a multiply with a screen.
struct FamilyRow {
    const char* family;
    const char* levels;
    const char* faceLevels;
    Lines steps;
    Lines faceSteps;
    // The index of a step never mirrored, or −1.
    int fixed = -1;
};

// The steps stand in chain order, without the levels line that comes before them in a plan. A
// suffix after the file name is part of the expected text: "unsmoothed" belongs to the step
// itself, while a note in brackets describes how the step is linked. The prefixes normal/ and
// face/ are part of the path and appear only for some families.
const FamilyRow kFamilies[] = {
    {"hanabi1",
     "46/1.89/187",
     "46/1.69/235",
     {"lighten hanabi1_filter01.png", "screen hanabi1_filter02.png unsmoothed"},
     {"lighten hanabi1_3_filter01.png", "screen hanabi1_filter02.png unsmoothed"}},
    {"hanabi2",
     "46/1.89/187",
     "46/1.69/235",
     {"screen hanabi2_filter01.png"},
     {"screen hanabi2_3_filter01.png"}},
    {"hanabi",
     "34/2.13/246",
     "46/1.69/235",
     {"screen normal/hanabi_filter01.png unsmoothed"},
     {"screen face/hanabi_3_filter01.png unsmoothed"}},
    {"hanabi3",
     "34/2.13/246",
     "34/2.13/246",
     {"lighten normal/hanabi3_filter01.png", "screen normal/hanabi3_filter02.png unsmoothed"},
     {"lighten face/hanabi3_3_filter01.png", "screen face/hanabi3_3_filter02.png unsmoothed"}},
    {"light1",
     "46/1.89/187",
     "46/1.69/235",
     {"lighten light1_filter01.png", "screen light1_filter02.png unsmoothed"},
     {"lighten light1_3_filter01.png", "screen light1_3_filter02.png unsmoothed"}},
    {"light2",
     "46/1.89/187",
     "46/1.69/235",
     {"screen light2_filter01.png"},
     {"screen light2_3_filter01.png"}},
    {"light3",
     "36/2.62/238",
     "46/1.69/235",
     {"lighten light3_filter01.png", "overlay light3_filter02.png", "screen light3_filter03.png"},
     {"lighten light3_3_filter01.png", "overlay light3_3_filter02.png",
      "screen light3_3_filter03.png"}},
    {"light4",
     "40/2.33/246",
     "40/2.33/246",
     {"screen light4_filter01.png"},
     {"screen light4_3_filter01.png"}},
    {"flower1",
     "46/1.89/187",
     "46/1.69/235",
     {"screen flower1_filter01.png", "normal flower1_filter02.png unsmoothed",
      "screen flower1_filter03.png unsmoothed"},
     {"screen flower1_3_filter01.png", "normal flower1_3_filter02.png unsmoothed",
      "screen flower1_3_filter03.png unsmoothed"}},
    {"flower2",
     "46/1.89/187",
     "46/1.69/235",
     {"lighten flower2_filter01.png", "normal flower2_filter02.png", "screen flower2_filter03.png"},
     {"lighten flower2_3_filter01.png", "normal flower2_3_filter02.png",
      "screen flower2_filter03.png"}},
    {"flower3",
     "46/1.89/187",
     "46/1.69/235",
     {"screen flower3_filter01.png", "normal flower3_filter02.png"},
     {"screen flower3_3_filter01.png", "normal flower3_3_filter02.png"}},
    {"flower4",
     "46/1.89/187",
     "46/1.69/235",
     {"soft-light flower4_filter01.png", "lighten flower4_filter02.png",
      "screen flower4_filter03.png", "normal flower4_filter04.png", "screen flower4_filter05.png",
      "normal flower4_filter06.png", "screen flower4_filter07.png"},
     {"soft-light flower4_3_filter01.png", "lighten flower4_filter02.png",
      "screen flower4_3_filter03.png", "normal flower4_3_filter04.png",
      "screen flower4_3_filter05.png", "normal flower4_3_filter06.png",
      "screen flower4_3_filter07.png"}},
    {"flower5",
     "46/1.89/187",
     "46/1.69/235",
     {"soft-light flower5_filter01.png", "screen flower5_filter02.png",
      "normal flower5_filter03.png", "screen flower5_filter04.png",
      "soft-light flower5_filter05.png"},
     {"soft-light flower5_3_filter01.png", "screen flower5_3_filter02.png",
      "normal flower5_3_filter03.png", "screen flower5_3_filter04.png",
      "soft-light flower5_3_filter05.png"}},
    {"flower6",
     "46/1.89/187",
     "46/1.69/235",
     {"screen flower6_filter01.png", "normal flower6_filter02.png",
      "soft-light flower6_filter03.png", "screen flower6_filter04.png"},
     {"screen flower6_3_filter01.png", "normal flower6_3_filter02.png",
      "soft-light flower6_filter03.png", "screen flower6_3_filter04.png"}},
    {"flower7",
     "46/1.89/187",
     "46/1.69/235",
     {"normal flower7_filter01.png", "soft-light flower7_filter02.png",
      "screen flower7_filter03.png"},
     {"normal flower7_3_filter01.png", "soft-light flower7_3_filter02.png",
      "screen flower7_3_filter03.png"}},
    {"flower8",
     "46/1.83/241",
     "46/1.69/235",
     {"lighten flower8_filter01.png", "screen flower8_filter02.png", "normal flower8_filter03.png"},
     {"lighten flower8_3_filter01.png", "screen flower8_3_filter02.png",
      "normal flower8_3_filter03.png"}},
    {"flower9",
     "46/1.83/241",
     "46/1.83/241",
     {"lighten flower9_filter01.png", "screen flower9_filter02.png", "normal flower9_filter03.png"},
     {"lighten flower9_3_filter01.png", "screen flower9_3_filter02.png",
      "normal flower9_3_filter03.png"}},
    {"flower10",
     "34/2.13/246",
     "34/2.13/246",
     {"normal normal/Flower10_filter01.png"},
     {"normal face/Flower10_3_filter01.png"}},
    {"butterfly",
     "46/1.89/187",
     "46/1.69/235",
     {"lighten butterfly_filter01.png", "screen butterfly_filter02.png",
      "normal butterfly_filter03.png", "screen butterfly_filter04.png",
      "soft-light butterfly_filter05.png"},
     {"lighten butterfly_filter01.png", "screen butterfly_3_filter02.png",
      "normal butterfly_3_filter03.png", "screen butterfly_filter04.png",
      "soft-light butterfly_3_filter05.png"}},
    {"butterfly2",
     "34/2.13/246",
     "34/2.13/246",
     {"soft-light normal/butterfly02_filter01.png", "normal normal/butterfly02_filter02.png",
      "screen normal/butterfly02_filter03.png"},
     {"soft-light face/butterfly02_3_filter01.png", "normal face/butterfly02_3_filter02.png",
      "screen face/butterfly02_3_filter03.png"}},
    {"balloon",
     "46/1.89/187",
     "46/1.69/235",
     {"screen balloon_filter01.png", "normal balloon_filter02.png"},
     {"screen balloon_3_filter01.png", "normal balloon_3_filter02.png"}},
    {"goldfish1",
     "46/1.89/187",
     "46/1.69/235",
     {"screen goldfish1_filter01.png", "normal goldfish1_filter02.png",
      "screen goldfish1_filter03.png unsmoothed", "multiply goldfish1_filter04.png (not terminal)"},
     {"screen goldfish1_3_filter01.png", "normal goldfish1_3_filter02.png",
      "screen goldfish1_3_filter03.png unsmoothed",
      "multiply goldfish1_filter04.png (not terminal)"}},
    {"goldfish2",
     "46/1.89/187",
     "46/1.69/235",
     {"soft-light goldfish2_filter01.png", "normal goldfish2_filter02.png",
      "screen goldfish2_filter03.png"},
     {"soft-light goldfish2_3_filter01.png", "normal goldfish2_3_filter02.png",
      "screen goldfish2_3_filter03.png"}},
    {"jellyfish",
     "46/1.89/187",
     "46/1.69/235",
     {"normal jellyfish_filter01.png", "screen jellyfish_filter02.png",
      "soft-light jellyfish_filter03.png", "screen jellyfish_filter04.png"},
     {"normal jellyfish_3_filter01.png", "screen jellyfish_3_filter02.png",
      "soft-light jellyfish_3_filter03.png", "screen jellyfish_3_filter04.png"}},
    {"ornaments",
     "46/1.83/241",
     "46/1.83/241",
     {"screen Ornaments_filter01.png", "normal Ornaments_filter02.png",
      "lighten Ornaments_filter03.png"},
     {"screen Ornaments_3_filter01.png", "normal Ornaments_3_filter02.png",
      "lighten Ornaments_3_filter03.png"}},
    {"ume",
     "60/2.13/246",
     "60/2.13/246",
     {"normal ume_filter01.png", "lighten ume_filter02.png", "screen ume_filter03.png"},
     {"normal ume_3_filter01.png", "lighten ume_3_filter02.png", "screen ume_3_filter03.png"}},
    {"st_valentine",
     "31/2.61/236",
     "31/2.61/236",
     {"normal st_valentine_filter01.png", "lighten st_valentine_filter02.png",
      "soft-light st_valentine_filter03.png", "screen st_valentine_filter04.png"},
     {"normal st_valentine_3_filter01.png", "lighten st_valentine_3_filter02.png",
      "soft-light st_valentine_3_filter03.png", "screen st_valentine_3_filter04.png"},
     3},
    {"chain",
     "54/2.61/246",
     "54/2.61/246",
     {"screen line_filter01.png", "normal line_filter02.png", "screen line_filter03.png"},
     {"screen line_3_filter01.png", "normal line_3_filter02.png", "screen line_3_filter03.png"}},
    {"kokage",
     "20/2.91/236",
     "20/2.91/236",
     {"soft-light normal/kokage_filter01.png", "colour-dodge normal/kokage_filter02.png",
      "multiply normal/kokage_filter03.png unsmoothed"},
     {"soft-light face/kokage_3_filter01.png", "colour-dodge face/kokage_3_filter02.png",
      "screen face/kokage_3_filter03.png"}},
    {"sakura",
     "54/2.61/246",
     "54/2.61/246",
     {"normal normal/sakura_filter01.png", "screen normal/sakura_filter02.png"},
     {"normal face/sakura_3_filter01.png", "screen face/sakura_3_filter02.png"}},
    {"waterdrop",
     "34/2.13/246",
     "34/2.13/246",
     {"screen normal/waterdrop_filter01.png", "overlay normal/waterdrop_filter02.png",
      "overlay normal/waterdrop_filter03.png"},
     {"screen face/waterdrop_3_filter01.png", "overlay face/waterdrop_3_filter02.png",
      "overlay face/waterdrop_3_filter03.png"}},
};

// Puts together the expected plan of a family entry: the levels line first, then the steps, each
// marked as mirrored where that applies. The index fixed counts steps and not plan lines, so
// st_valentine's 3 means its fourth step, which is the fifth line of the plan. With -1 no step is
// exempt.
Lines withLevels(const char* levels, const Lines& steps, bool mirrored, int fixed) {
    Lines lines = {std::string("levels ") + levels};
    for (std::size_t i = 0; i < steps.size(); ++i) {
        std::string line = steps[i];
        if (mirrored && int(i) != fixed) {
            // The mark goes before a bracketed note but after "unsmoothed". So "multiply
            // goldfish1_filter04.png (not terminal)" becomes "multiply goldfish1_filter04.png
            // mirrored (not terminal)", and "screen hanabi1_filter02.png unsmoothed" becomes
            // "screen hanabi1_filter02.png unsmoothed mirrored".
            const auto note = line.find(" (");
            line.insert(note == std::string::npos ? line.size() : note, " mirrored");
        }
        lines.push_back(line);
    }
    return lines;
}

// The entry's last digit picks the variant: 0 is plain, 1 mirrored and 2 face. As family names may
// end in digits themselves, hanabi2 is the face entry of hanabi, while the family hanabi2 starts
// at hanabi20. A new family needs a row here, or the count at the end no longer matches.
TEST_F(GPUFilterListTest, EveryFamilyWithItsMirroredAndFaceEntries) {
    for (const auto& row : kFamilies) {
        SCOPED_TRACE(row.family);
        const std::string family = row.family;
        EXPECT_EQ(GPUFilterList::planOfEntry(family + "0", false),
                  withLevels(row.levels, row.steps, false, row.fixed));
        // Mirroring changes only the steps. The levels stay those of the plain entry.
        EXPECT_EQ(GPUFilterList::planOfEntry(family + "1", false),
                  withLevels(row.levels, row.steps, true, row.fixed));
        // The face entry has its own levels and pictures and isn't mirrored, so the fixed index
        // has no effect in this call.
        EXPECT_EQ(GPUFilterList::planOfEntry(family + "2", false),
                  withLevels(row.faceLevels, row.faceSteps, false, row.fixed));
    }
    // Two builder names for each family: the 31 rows ask for 62. This is what catches a family
    // added to the catalogue but not to the table.
    EXPECT_EQ(std::size(kFamilies) * 2, GPUFilterList::builderNames().size());
}

// Entries that don't fit the plain, mirrored and face scheme. For some the digit picks another
// last picture (color0 to color2, kogen0 and kogen1), and silhouette1 mirrors its first two blends
// but not the third. A step without a picture has a line of its own, with its numbers written into
// the text, so a changed constant shows up as a changed plan.
TEST_F(GPUFilterListTest, TheSingleChains) {
    const std::map<std::string, Lines> rows = {
        {"toy0", {"levels 50/1.1/193", "normal toy_filter01.png"}},
        {"beauty0", {"levels 20/1.4/187", "alpha-mix 1 beauty_filter01.png"}},
        {"vintage0",
         {"auto-level", "curve 0 0 53 20 109 117 224 248 255 255",
          "balance -17 19 -37 36 -12 -22 30 6 26", "saturation 0.69", "screen vintage_filter01.png",
          "multiply vintage_filter02.png unsmoothed", "normal vintage_filter03.png unsmoothed"}},
        {"lofi0", {"levels 48/1.43/210", "screen lofi_filter01.png", "normal lofi_filter02.png"}},
        {"xpro20",
         {"levels 53/1.58/216", "lighten xpro2_filter01.png", "multiply xpro2_filter02.png",
          "normal xpro2_filter03.png"}},
        {"hefe0",
         {"auto-level", "curve 0 0 28 5 41 15 89 107 166 199 219 235 255 255",
          "balance 28 25 0 0 -2 0 -5 -2 -6", "saturation 0.85", "multiply hefe_filter01.png"}},
        {"warm0",
         {"auto-level", "curve 0 0 31 15 39 31 117 137 255 255",
          "balance 8 20 -6 -34 17 0 -23 11 -10", "saturation 0.62", "screen warm_filter01.png",
          "normal warm_filter02.png"}},
        {"cool0",
         {"levels 17/1.38/229", "hard-light cool_filter01.png", "normal cool_filter02.png"}},
        {"monochrome0",
         {"levels 17/1.45/244", "saturation 0.17", "multiply monochrome_filter01.png",
          "normal monochrome_filter02.png"}},
        {"sepia0",
         {"levels 37/1.96/244", "saturation 0.2", "soft-light sepia_filter01.png",
          "overlay sepia_filter02.png", "normal sepia_filter03.png unsmoothed"}},
        {"delicious0",
         {"gamma", "auto-level", "auto-colour-balance -36 70 -10 26 0 -2 36 -60 30 0.5",
          "overlay delicious_filter01.png", "tilt-shift 0.28125 0.84375"}},
        {"sweets0",
         {"levels 17/1.313/240", "soft-light sweets_filter01.png", "screen sweets_filter02.png",
          "box blur, mixed 0.5 under the above"}},
        {"walden0",
         {"auto-level", "curve 0 0 18 0 105 130 230 242 255 255",
          "balance -18 -6 0 -3 -10 0 -30 -2 -12", "saturation 0.88",
          "screen normal/walden_filter01.png", "multiply normal/walden_filter02.png unsmoothed"}},
        {"neon30",
         {"levels 34/2.61/246", "multiply normal/pink_filter01.png",
          "colour-burn normal/pink_filter02.png unsmoothed",
          "colour-burn normal/pink_filter03.png unsmoothed", "normal normal/pink_filter04.png"}},
        {"neon20",
         {"levels 34/2.61/246", "multiply normal/blue_filter01.png",
          "colour-burn normal/blue_filter02.png unsmoothed",
          "colour-burn normal/blue_filter03.png unsmoothed", "overlay normal/blue_filter04.png"}},
        {"neon10",
         {"levels 34/2.61/246", "multiply normal/red_filter01.png",
          "colour-burn normal/red_filter02.png unsmoothed",
          "colour-burn normal/red_filter03.png unsmoothed"}},
        {"brannan0",
         {"levels 63/1.84/221", "saturation 0.7", "screen normal/brannan_filter01.png",
          "colour-burn normal/brannan_filter02.png unsmoothed"}},
        {"sutro0",
         {"levels 53/1.58/250", "lighten normal/sutro_filter01.png (unlinked)",
          "soft-light normal/sutro_filter02.png", "multiply normal/sutro_filter03.png unsmoothed"}},
        {"romance0",
         {"levels 32/1.96/233", "normal normal/romance_filter01.png",
          "multiply normal/romance_filter02.png", "lighten normal/romance_filter03.png",
          "screen normal/romance_filter04.png"}},
        {"popart0", {"gamma", "levels 70/1.5/255", "pop-art"}},
        {"grayScale0", {"grayscale"}},
        {"silhouette0",
         {"levels 34/2.13/246", "overlay silhouette_filter01.png", "normal silhouette_filter02.png",
          "screen silhouette_filter03.png"}},
        {"silhouette1",
         {"levels 34/2.13/246", "overlay silhouette_filter01.png mirrored",
          "normal silhouette_filter02.png mirrored", "screen silhouette_filter03.png"}},
        {"silhouette2",
         {"levels 34/2.13/246", "overlay silhouette_3_filter01.png",
          "normal silhouette_3_filter02.png", "screen silhouette_3_filter03.png"}},
        {"kogen0",
         {"levels 34/2.13/246", "overlay kogen_filter01.png", "normal kogen_filter02.png",
          "screen kogen_filter03-1.png"}},
        {"kogen1",
         {"levels 34/2.13/246", "overlay kogen_filter01.png", "normal kogen_filter02.png",
          "screen kogen_filter03-2.png"}},
        {"kogen2",
         {"levels 34/2.13/246", "overlay kogen_3_filter01.png", "normal kogen_3_filter02.png",
          "screen kogen_3_filter03.png"}},
        {"color0",
         {"levels 17/1.45/244", "overlay color_filter01.png", "screen color_filter02-1.png"}},
        {"color1",
         {"levels 17/1.45/244", "overlay color_filter01.png", "screen color_filter02-2.png"}},
        {"color2",
         {"levels 17/1.45/244", "overlay color_filter01.png", "screen color_filter02-3.png"}},
    };
    for (const auto& [name, lines] : rows)
        EXPECT_EQ(GPUFilterList::planOfEntry(name, false), lines) << name;
    // An unknown name gives an empty plan and no error. toy has only its entry 0, and hanabi13
    // would be a fourth variant of the family hanabi1, which has just three.
    EXPECT_TRUE(GPUFilterList::planOfEntry("toy1", false).empty());
    EXPECT_TRUE(GPUFilterList::planOfEntry("hanabi13", false).empty());
    EXPECT_TRUE(GPUFilterList::planOfEntry("", false).empty());
}

TEST_F(GPUFilterListTest, ThumbnailsChangeOnlyThePictureFiles) {
    // "_thumb" is put before the extension and the rest of each line is left as it is,
    // "unsmoothed" included. The levels are those of the full-size face entry, 46/1.69/235.
    EXPECT_EQ(GPUFilterList::planOfEntry("hanabi12", true),
              (Lines{"levels 46/1.69/235", "lighten hanabi1_3_filter01_thumb.png",
                     "screen hanabi1_filter02_thumb.png unsmoothed"}));
    // This is the face entry of the family hanabi, not the family hanabi2, as its picture
    // face/hanabi_3_filter01 shows. The folder prefix survives the renaming.
    EXPECT_EQ(GPUFilterList::planOfEntry("hanabi2", true),
              (Lines{"levels 46/1.69/235", "screen face/hanabi_3_filter01_thumb.png unsmoothed"}));
    EXPECT_EQ(GPUFilterList::planOfEntry("toy0", true),
              (Lines{"levels 50/1.1/193", "normal toy_filter01_thumb.png"}));
}

// Ties the two levels together: for each entry, full size and thumbnail, the built group is
// measured against its own plan. A picture that is misnamed or absent from the package makes its
// blend drop out, and the counts then fall short.
TEST_F(GPUFilterListTest, EveryEntryAndBuilderBuildsWithAllItsPictures) {
    const std::optional<std::string> path = packageFolder();
    for (bool thumbnail : {false, true}) {
        for (const auto& name : GPUFilterList::entryNames()) {
            SCOPED_TRACE(name + (thumbnail ? " thumbnail" : ""));
            auto group = list.filterWithName(name, thumbnail, path);
            // Stops the test here, since the group is dereferenced below.
            ASSERT_TRUE(group);
            const auto plan = GPUFilterList::planOfEntry(name, thumbnail);
            std::size_t pictures = 0;
            // Each plan line that names a .png stands for one picture, and the comparison adds 1
            // or 0.
            for (const auto& line : plan)
                pictures += line.find(".png") != std::string::npos;
            // For the remaining entries one plan line means one filter. A gokusaix entry is
            // described by a single line but is built from several filters, five in the case of
            // fukei, and sweets0 ends in a line that describes a blur together with its mixing.
            // Their pictures are still counted below.
            if (name.rfind("gokusaix", 0) != 0 && name != "sweets0") {
                // Every step made, every picture found.
                EXPECT_EQ(group->filterCount(), plan.size());
            }
            EXPECT_EQ(group->imagePictures().size(), pictures);
        }
    }
    for (const auto& name : GPUFilterList::builderNames())
        EXPECT_TRUE(list.builderWithName(name, false, path, 4)) << name;
    // Unknown names give a null group instead of an empty one, so callers have to test the result
    // before using it.
    EXPECT_FALSE(list.filterWithName("unknown0", false, path));
    EXPECT_FALSE(list.builderWithName("unknownForFace", false, path, 0));
}

// When a picture can't be loaded, its step is left out and the chain closes over the gap. The
// steps that need no picture remain, so the group can still be rendered.
TEST_F(GPUFilterListTest, MissingPicturesLeaveTheirBlendsOut) {
    // No package folder: the package pictures are missing, the bundle ones are there.
    auto walden = list.filterWithName("walden0", false, std::nullopt);
    ASSERT_TRUE(walden);
    // The plan of walden0 has six lines, and two of them need pictures from the package folder.
    // That leaves the auto level, the curve, the balance and the saturation: 6 - 2 = 4.
    EXPECT_EQ(walden->filterCount(), 4u);
    auto mixed = list.filterWithName("hanabi0", false, std::string("/nonexistent"));
    EXPECT_EQ(mixed->filterCount(), 1u);
    // A blend kept without its picture would wait for a second input that never comes. Rendering,
    // and not just counting, shows that the chain delivers a frame with the levels alone.
    looktest::render(mixed, looktest::solid(8, 8, {50, 50, 50}));  // no stall
    // A folder without the files.
    auto escaped = list.filterWithName("sakura0", false, std::string("/"));
    // Of the levels and two blends only the levels are left. A folder that exists but lacks the
    // files is treated like one that doesn't exist.
    EXPECT_EQ(escaped->filterCount(), 1u);
}

// Looks at the objects behind the plan text: the filter types, the values they received and the
// way they are linked. Filter 0 is the levels step, so the picture steps of the plan start at
// index 1. The name hanabi11 is the mirrored entry of the family hanabi1.
TEST_F(GPUFilterListTest, BuiltChainsFollowTheirPlan) {
    auto hanabi = list.filterWithName("hanabi11", false, packageFolder());
    auto levels = std::dynamic_pointer_cast<GPUImageLevelFilter>(hanabi->filterAtIndex(0));
    ASSERT_TRUE(levels);
    EXPECT_FLOAT_EQ(levels->min(), 46);
    EXPECT_FLOAT_EQ(levels->mid(), 1.89f);
    EXPECT_FLOAT_EQ(levels->max(), 187);
    EXPECT_TRUE(std::dynamic_pointer_cast<GPUImageLightenBlendFilter>(hanabi->filterAtIndex(1)));
    EXPECT_TRUE(std::dynamic_pointer_cast<GPUImageScreenBlendFilter>(hanabi->filterAtIndex(2)));
    // Ordinarily the last step made is also the output of the group. The two entries below depart
    // from that in different ways.
    EXPECT_EQ(hanabi->terminalFilter(), hanabi->filterAtIndex(2));
    ASSERT_EQ(hanabi->initialFilters().size(), 1u);

    // goldfish1's fourth step hangs behind the third, which stays the output.
    auto goldfish = list.filterWithName("goldfish10", false, packageFolder());
    // The levels plus four picture steps. The multiply is built and counted like any other, so the
    // filter count alone wouldn't show that its result isn't the group's output.
    ASSERT_EQ(goldfish->filterCount(), 5u);
    EXPECT_TRUE(std::dynamic_pointer_cast<GPUImageMultiplyBlendFilter>(goldfish->filterAtIndex(4)));
    EXPECT_EQ(goldfish->terminalFilter(), goldfish->filterAtIndex(3));

    // sutro0's lighten takes the levels' output at its second input and goes nowhere.
    auto sutro = list.filterWithName("sutro0", false, packageFolder());
    ASSERT_EQ(sutro->filterCount(), 4u);
    auto lighten = std::dynamic_pointer_cast<GPUImageLightenBlendFilter>(sutro->filterAtIndex(1));
    ASSERT_TRUE(lighten);
    // No targets means that nothing reads this filter's result. It still takes part in
    // filterCount, so the indices of the later steps are shifted by one compared with the linked
    // chain.
    EXPECT_TRUE(lighten->targets().empty());
    EXPECT_NE(sutro->terminalFilter(), sutro->filterAtIndex(1));
    // Shows that the loose branch doesn't hold the rest up: the frame still has to come out
    // through the soft light and the multiply.
    looktest::render(sutro, looktest::solid(16, 16, {120, 90, 60}));
}

TEST_F(GPUFilterListTest, MirroredEntriesTurnTheirPictures) {
    // A picture set of a left-red, right-blue overlay: mirrored, the sides swap.
    const GPUFilterList::Pictures sozai = {looktest::halves(16, 16, {255, 0, 0}, {0, 0, 255}),
                                           looktest::halves(16, 16, {255, 0, 0}, {0, 0, 255})};
    const auto base = looktest::solid(16, 16, {0, 0, 0});
    // Going by the plan of color0, an overlay on black stays black and a screen on black gives the
    // picture itself. The black base therefore lets the picture's own sides show in the render.
    // The sampled point (2, 8) lies in the left half, which ends at x = 7.
    const auto plain = looktest::render(list.color(false, sozai, 0), base);
    const auto mirrored = looktest::render(list.color(false, sozai, 4), base);
    EXPECT_GT(looktest::at(plain, 2, 8).r, looktest::at(plain, 2, 8).b);
    EXPECT_GT(looktest::at(mirrored, 2, 8).b, looktest::at(mirrored, 2, 8).r);
    // Without pictures only the levels remain.
    EXPECT_EQ(list.silhouette(false, std::nullopt, {}, 0)->filterCount(), 1u);
    // The set holds two pictures while kogen's plan asks for three. The levels and two blends make
    // 3 filters, so a set that is too short costs only the steps it can't fill.
    EXPECT_EQ(list.kogen(false, std::nullopt, sozai, 4)->filterCount(), 3u);
}

// For these names the plan isn't fixed: it is read from the isFace value in the user defaults at
// the time of the call. The three entries share three looks between them, and the flag moves each
// name on to another one.
TEST_F(GPUFilterListTest, TheZedevazEntriesFollowIsFace) {
    struct Row {
        const char* name;
        const char* face;
        const char* notFace;
    } rows[] = {{"gokusaix30", "zedevaz low middle", "zedevaz fukei"},
                {"gokusaix31", "zedevaz fukei", "zedevaz high middle"},
                {"gokusaix32", "zedevaz high middle", "zedevaz low middle"}};
    auto& defaults = foundation::UserDefaults::standard();
    for (const auto& row : rows) {
        // A missing key has to act like false, so both states are checked, with true in between to
        // show that the value is read anew on each call.
        defaults.removeObjectForKey("isFace");
        EXPECT_EQ(GPUFilterList::planOfEntry(row.name, false), Lines{row.notFace}) << row.name;
        defaults.setBool(true, "isFace");
        EXPECT_EQ(GPUFilterList::planOfEntry(row.name, false), Lines{row.face}) << row.name;
        defaults.setBool(false, "isFace");
        EXPECT_EQ(GPUFilterList::planOfEntry(row.name, false), Lines{row.notFace}) << row.name;
    }
    // The loop ends with isFace at false, under which gokusaix31 would be "zedevaz high middle".
    // It has to be true again for the group built below to be fukei.
    defaults.setBool(true, "isFace");
    // Fukei: its remap, two multiplies, the soft light drawn over, the shadows.
    EXPECT_EQ(list.filterWithName("gokusaix31", false, std::nullopt)->filterCount(), 5u);
}

// The step takes its range from the three autolevel values in the user defaults, provided that
// they describe a usable range, and otherwise falls back to 22/2.37/209. The values stay on the 0
// to 255 scale and aren't divided down. They are read on each call, so storing new ones affects
// the next filter made, not one already built.
TEST_F(GPUFilterListTest, TheAutoLevelStepOnTheByteScale) {
    auto fallback = list.getAutoLevelFilter();
    EXPECT_FLOAT_EQ(fallback->min(), 22);
    EXPECT_FLOAT_EQ(fallback->mid(), 2.37f);
    EXPECT_FLOAT_EQ(fallback->max(), 209);
    auto& defaults = foundation::UserDefaults::standard();
    // An equal min and max leave a range of zero width, which has nothing to stretch, so the
    // fallback's 209 comes back instead of the stored 100.
    defaults.setInteger(100, "autolevel_min");
    defaults.setInteger(100, "autolevel_max");
    EXPECT_FLOAT_EQ(list.getAutoLevelFilter()->max(), 209);
    defaults.setInteger(30, "autolevel_min");
    defaults.setInteger(240, "autolevel_max");
    // The mid is stored as a float, unlike the two ends, since a whole number would turn 0.8 into
    // 0.
    defaults.setFloat(0.8f, "autolevel_mid");
    auto measured = list.getAutoLevelFilter();
    EXPECT_FLOAT_EQ(measured->min(), 30);
    EXPECT_FLOAT_EQ(measured->mid(), 0.8f);
    EXPECT_FLOAT_EQ(measured->max(), 240);
}

// Each channel is given three shifts for the inner points of a five-point curve, and the end
// points aren't covered by them. A channel whose list doesn't hold exactly three values keeps the
// default curve, as the lists of two, four and no values show. The composite curve isn't touched.
TEST_F(GPUFilterListTest, TheCataloguesColourBalance) {
    const auto identity = GPUImageToneCurveFilter().redControlPoints();
    auto curve = list.getColoBalanceFilterByToneCurveWithRate(1.0f, {63, 0, -63}, {1, 2}, {});
    ASSERT_EQ(curve->redControlPoints().size(), 5u);
    // A shift of 63 at rate 1 moves a point by 0.25. The first inner point goes from 0.25 up to
    // 0.5, the middle one stays at 0.5 and the third goes from 0.75 down to 0.5, so all three
    // meet.
    EXPECT_NEAR(curve->redControlPoints()[1].y, 0.5, 1e-6);
    EXPECT_NEAR(curve->redControlPoints()[2].y, 0.5, 1e-6);
    EXPECT_NEAR(curve->redControlPoints()[3].y, 0.5, 1e-6);
    EXPECT_EQ(curve->greenControlPoints(), identity);
    EXPECT_EQ(curve->blueControlPoints(), identity);
    EXPECT_EQ(curve->rgbCompositeControlPoints(),
              GPUImageToneCurveFilter().rgbCompositeControlPoints());
    // A negative rate counts as zero and doesn't reverse the shifts, so the points stay at 0.25
    // and 0.75 even though the shifts are 63.
    auto negative =
        list.getColoBalanceFilterByToneCurveWithRate(-2.0f, {63, 63, 63}, {}, {1, 2, 3, 4});
    EXPECT_NEAR(negative->redControlPoints()[1].y, 0.25, 1e-6);
    EXPECT_NEAR(negative->redControlPoints()[3].y, 0.75, 1e-6);
    EXPECT_EQ(negative->blueControlPoints(), identity);
    // The rate multiplies the shift: 2 x 31.5 = 63, which lifts the middle point by 0.25 from 0.5
    // to 0.75.
    auto doubled = list.getColoBalanceFilterByToneCurveWithRate(2.0f, {0, 31.5f, 0}, {}, {});
    EXPECT_NEAR(doubled->redControlPoints()[2].y, 0.75, 1e-6);
}

// Measures min, max and mid from 256 bin counts. The ends come from the outermost bins that reach
// a count of 15, and the mid from the longest run of neighbouring strong bins. The first part
// hands over made-up counts, so each rule can be checked by hand. The last part sends an image
// through the GPU and reads the stored result.
TEST_F(GPUFilterListTest, TheCataloguesMeasurement) {
    using Counts = std::array<int, 256>;
    // Makes a histogram from pairs of level and count. The braces set the bins that aren't named
    // to zero, without which they would hold arbitrary values.
    auto counts = [](std::initializer_list<std::pair<int, int>> levels) {
        Counts c{};
        for (auto [level, count] : levels)
            c[std::size_t(level)] = count;
        return c;
    };
    // No strong level: mid 1 and the floors still found.
    auto flat = GPUFilterList::autoLevelFromHistogram(counts({{10, 20}, {200, 20}}));
    // One step outside the occupied range on either side: the first bin with 15 or more is 10,
    // giving 9, and the last is 200, giving 201. A count of 20 is enough for the ends but not for
    // a strong level.
    EXPECT_EQ(flat.min, 9);
    EXPECT_EQ(flat.max, 201);
    EXPECT_FLOAT_EQ(flat.mid, 1.0f);
    // Single strong levels never win.
    EXPECT_FLOAT_EQ(
        GPUFilterList::autoLevelFromHistogram(counts({{50, 120}, {60, 120}, {70, 120}})).mid, 1.0f);
    // Bins all below 15: min and max 255; a last bin of 15 or more: max 255.
    auto empty = GPUFilterList::autoLevelFromHistogram(Counts{});
    EXPECT_EQ(empty.min, 255);
    EXPECT_EQ(empty.max, 255);
    // Bin 255 has exactly 15, which shows that the limit itself counts as reached. The max stays
    // at 255 and doesn't become 256, as one step further would leave the byte range.
    EXPECT_EQ(GPUFilterList::autoLevelFromHistogram(counts({{3, 30}, {255, 15}})).max, 255);
    // The longest run: 100 to 110 beats 150 to 152; no cap on black or white.
    Counts runs{};
    for (int j = 60; j <= 180; ++j)
        runs[std::size_t(j)] = 20;
    for (int j = 100; j <= 110; ++j)
        runs[std::size_t(j)] = 150;
    for (int j = 150; j <= 152; ++j)
        runs[std::size_t(j)] = 150;
    auto best = GPUFilterList::autoLevelFromHistogram(runs);
    EXPECT_EQ(best.min, 59);
    EXPECT_EQ(best.max, 181);
    // The middle of the winning run is 105. Placed within 59 to 181 it becomes 46 / 122 x 256,
    // about 96.5, and pulling it a fifth of the way towards 128 gives about 102.8. The next line
    // turns that into a mid of about 1.31. A run centred lower in the range gives a larger mid.
    const double level = 0.8 * ((105.0 - 59) / (181 - 59) * 256 - 128) + 128;
    EXPECT_NEAR(best.mid, 7.98 * (1 - std::log(level) / std::log(255.0)), 1e-5);

    // Through the pipeline, told when done.
    bool done = false;
    list.autolevel(looktest::solid(64, 64, {128, 128, 128}), [&] { done = true; });
    // The measurement may still be running on the processing queue when autolevel returns. Waiting
    // comes before the check, and also keeps the handler from writing to done after the test has
    // left its scope.
    GPUImageContext::waitForProcessingQueue();
    EXPECT_TRUE(done);
    // In a flat grey image each pixel falls into bin 128, so one step outward on either side gives
    // 127 and 129.
    EXPECT_EQ(foundation::UserDefaults::standard().integerForKey("autolevel_min"), 127);
    EXPECT_EQ(foundation::UserDefaults::standard().integerForKey("autolevel_max"), 129);
}

// Groups made from numbers instead of from a catalogue entry. The filters are picked out by index
// and cast, so the order of the steps is part of what is checked: brightness, contrast, saturation
// and, at index 4, the bilateral blur.
TEST_F(GPUFilterListTest, AdjustmentGroups) {
    auto slider = list.slider(0, 1, 1, 0);
    // The count is 5 even with values that look neutral, so no step is left out for having nothing
    // to do and the indices below hold for any setting.
    ASSERT_EQ(slider->filterCount(), 5u);
    auto full = list.slider(0.1f, 1.5f, 0.8f, 10);
    EXPECT_FLOAT_EQ(
        std::dynamic_pointer_cast<GPUImageBrightnessFilter>(full->filterAtIndex(0))->brightness(),
        0.1f);
    EXPECT_FLOAT_EQ(
        std::dynamic_pointer_cast<GPUImageContrastFilter>(full->filterAtIndex(1))->contrast(),
        1.5f);
    EXPECT_FLOAT_EQ(
        std::dynamic_pointer_cast<GPUImageSaturationFilter>(full->filterAtIndex(2))->saturation(),
        0.8f);
    // The same input of 10 gives a blur size of 2 here and 4 in bihada below, so the two scales
    // differ and a value can't be carried over from one to the other.
    EXPECT_FLOAT_EQ(
        std::dynamic_pointer_cast<GPUImageBilateral2Filter>(full->filterAtIndex(4))->blurSize(),
        2.0f);
    auto skin = list.bihada(10);
    ASSERT_EQ(skin->filterCount(), 1u);
    EXPECT_FLOAT_EQ(
        std::dynamic_pointer_cast<GPUImageBilateral2Filter>(skin->filterAtIndex(0))->blurSize(),
        4.0f);
    auto linear = list.linerBlur({0.3, 0.4}, 0.2f, 30);
    auto tilt =
        std::dynamic_pointer_cast<GPUImageTiltShiftRotationFilter>(linear->filterAtIndex(0));
    // The angle arrives with its sign turned, 30 becoming -30, while the size passes through
    // unchanged.
    EXPECT_FLOAT_EQ(tilt->blurAngle(), -30.0f);
    EXPECT_FLOAT_EQ(tilt->excludeBlurSize(), 0.2f);
    // Compared with a freshly made filter, because linerBlur takes no blur size and leaves the
    // filter's default in place.
    EXPECT_FLOAT_EQ(tilt->blurSize(), GPUImageTiltShiftRotationFilter().blurSize());
    auto circle = list.clicleBlur(0.2f, {0.5, 0.5}, 3);
    EXPECT_TRUE(
        std::dynamic_pointer_cast<GPUImageGaussianSelectiveBlurFilter>(circle->filterAtIndex(0)));
    EXPECT_TRUE(list.sliderRGB(1, 1, 1));

    // The mask blacks out its bands and passes the rest.
    const auto photo = looktest::solid(32, 32, {200, 150, 100});
    // A 32 pixel image with bands of 4 and 8. Row 1 lies in the band at one edge and row 28 in the
    // band at the other: even a band of 4 covers rows 28 to 31, so the check holds whichever edge
    // gets which width. Row 16 is outside both.
    const auto across = looktest::render(list.mask(32, 4, 8, false), photo);
    looktest::expectColour(across, 16, 1, {0, 0, 0}, 1);
    looktest::expectColour(across, 16, 28, {0, 0, 0}, 1);
    looktest::expectColour(across, 16, 16, {200, 150, 100}, 1);
    // Turned, the bands stand at the left and right instead. The point (16, 1), black before, now
    // shows the photo, so the bands have moved and not merely been added to.
    const auto turned = looktest::render(list.mask(32, 4, 8, true), photo);
    looktest::expectColour(turned, 1, 16, {0, 0, 0}, 1);
    looktest::expectColour(turned, 16, 1, {200, 150, 100}, 1);
    // With both widths at 0 even the corner pixel passes, so an empty band doesn't cover a stray
    // row at the edge.
    looktest::expectColour(looktest::render(list.mask(32, 0, 0, false), photo), 0, 0,
                           {200, 150, 100}, 1);
    // A size of 0 gives no mask at all, and a caller has to expect a null result.
    EXPECT_FALSE(list.mask(0, 1, 1, false));
}

}  // namespace
