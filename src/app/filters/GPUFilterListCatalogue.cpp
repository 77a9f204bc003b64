// The catalogue's looks as data. Each look is written as its steps in order, separated by
// ";", in the notation below; the families add their face variants by rule.
//
//   levels MIN MID MAX            auto-level                 gamma
//   curve X Y X Y …  (0-255)      balance R×3 G×3 B×3        saturation S
//   auto-colour-balance R×3 G×3 B×3 RATIO                    tilt-shift TOP BOTTOM
//   pop-art   grayscale           alpha-mix MIX PICTURE
//   BLEND PICTURE [flags]         BLEND: normal screen multiply soft-light overlay
//                                        hard-light lighten colour-burn colour-dodge
// Pictures are application images, or files of the package folder when they begin with
// "normal/". Flags: u unsmoothed; n never mirrored; k the face variant keeps this very
// picture; t linked behind the chain without being its output; x made but not linked
// (its picture unused, the previous step's output at its second input); F the face
// variant takes a smoothed screen blend here instead.

#include <cstdlib>
#include <map>
#include <mutex>
#include <sstream>

#include "app/filters/FileNameManager.h"
#include "app/filters/GPUFilterListPlan.h"
#include "platform/foundation/CompilerWarnings.h"
#include "platform/foundation/UserDefaults.h"

namespace {

using Step = GPUFilterList::Step;
using Plan = GPUFilterList::Plan;
using Op = Step::Op;

// The name is the whole entry name, its digit included, and planNamed compares it exactly. The
// steps stay text and are parsed again on each lookup.
struct Single {
    const char* name;
    const char* steps;
};

// The single chains, by entry name.
const Single kSingles[] = {
    {"toy0", "levels 50 1.1 193; normal toy_filter01.png"},
    {"beauty0", "levels 20 1.4 187; alpha-mix 1.0 beauty_filter01.png"},
    {"vintage0",
     "auto-level; curve 0 0 53 20 109 117 224 248 255 255; balance -17 19 -37 36 -12 -22 30 6 26; "
     "saturation 0.69; screen vintage_filter01.png; multiply vintage_filter02.png u; "
     "normal vintage_filter03.png u"},
    {"lofi0", "levels 48 1.43 210; screen lofi_filter01.png; normal lofi_filter02.png"},
    {"xpro20",
     "levels 53 1.58 216; lighten xpro2_filter01.png; multiply xpro2_filter02.png; "
     "normal xpro2_filter03.png"},
    {"hefe0",
     "auto-level; curve 0 0 28 5 41 15 89 107 166 199 219 235 255 255; "
     "balance 28 25 0 0 -2 0 -5 -2 -6; saturation 0.85; multiply hefe_filter01.png"},
    {"warm0",
     "auto-level; curve 0 0 31 15 39 31 117 137 255 255; balance 8 20 -6 -34 17 0 -23 11 -10; "
     "saturation 0.62; screen warm_filter01.png; normal warm_filter02.png"},
    {"cool0", "levels 17 1.38 229; hard-light cool_filter01.png; normal cool_filter02.png"},
    {"monochrome0",
     "levels 17 1.45 244; saturation 0.17; multiply monochrome_filter01.png; "
     "normal monochrome_filter02.png"},
    {"sepia0",
     "levels 37 1.96 244; saturation 0.2; soft-light sepia_filter01.png; overlay "
     "sepia_filter02.png; "
     "normal sepia_filter03.png u"},
    {"delicious0",
     "gamma; auto-level; auto-colour-balance -36 70 -10 26 0 -2 36 -60 30 0.5; "
     "overlay delicious_filter01.png; tilt-shift 0.28125 0.84375"},
    {"sweets0", "levels 17 1.313 240; soft-light sweets_filter01.png; screen sweets_filter02.png"},
    {"walden0",
     "auto-level; curve 0 0 18 0 105 130 230 242 255 255; balance -18 -6 0 -3 -10 0 -30 -2 -12; "
     "saturation 0.88; screen normal/walden_filter01.png; multiply normal/walden_filter02.png u"},
    {"neon30",
     "levels 34 2.61 246; multiply normal/pink_filter01.png; colour-burn normal/pink_filter02.png "
     "u; "
     "colour-burn normal/pink_filter03.png u; normal normal/pink_filter04.png"},
    {"neon20",
     "levels 34 2.61 246; multiply normal/blue_filter01.png; colour-burn normal/blue_filter02.png "
     "u; "
     "colour-burn normal/blue_filter03.png u; overlay normal/blue_filter04.png"},
    {"neon10",
     "levels 34 2.61 246; multiply normal/red_filter01.png; colour-burn normal/red_filter02.png u; "
     "colour-burn normal/red_filter03.png u"},
    {"brannan0",
     "levels 63 1.84 221; saturation 0.7; screen normal/brannan_filter01.png; "
     "colour-burn normal/brannan_filter02.png u"},
    {"sutro0",
     "levels 53 1.58 250; lighten normal/sutro_filter01.png x; soft-light "
     "normal/sutro_filter02.png; "
     "multiply normal/sutro_filter03.png u"},
    {"romance0",
     "levels 32 1.96 233; normal normal/romance_filter01.png; multiply "
     "normal/romance_filter02.png; "
     "lighten normal/romance_filter03.png; screen normal/romance_filter04.png"},
    {"popart0", "gamma; levels 70 1.5 255; pop-art"},
    {"grayScale0", "grayscale"},
};

// The name serves two lookups. As an entry it needs one more digit, so "hanabi1" there means the
// family "hanabi" in variant 1; as a builder name, "hanabi1" is the family itself.
struct Family {
    const char* name;
    // The face builder's levels are 46 / 1.69 / 235 instead of the family's own.
    bool faceLevels;
    // Written for the normal look only; familyPlan derives the face variant from it by the flags.
    const char* steps;
};

// The overlay families, by builder name (also their entries' prefix).
const Family kFamilies[] = {
    {"hanabi1", true,
     "levels 46 1.89 187; lighten hanabi1_filter01.png; screen hanabi1_filter02.png u k"},
    {"hanabi2", true, "levels 46 1.89 187; screen hanabi2_filter01.png"},
    {"hanabi", true, "levels 34 2.13 246; screen normal/hanabi_filter01.png u"},
    {"hanabi3", false,
     "levels 34 2.13 246; lighten normal/hanabi3_filter01.png; screen normal/hanabi3_filter02.png "
     "u"},
    {"light1", true,
     "levels 46 1.89 187; lighten light1_filter01.png; screen light1_filter02.png u"},
    {"light2", true, "levels 46 1.89 187; screen light2_filter01.png"},
    {"light3", true,
     "levels 36 2.62 238; lighten light3_filter01.png; overlay light3_filter02.png; "
     "screen light3_filter03.png"},
    {"light4", false, "levels 40 2.33 246; screen light4_filter01.png"},
    {"flower1", true,
     "levels 46 1.89 187; screen flower1_filter01.png; normal flower1_filter02.png u; "
     "screen flower1_filter03.png u"},
    {"flower2", true,
     "levels 46 1.89 187; lighten flower2_filter01.png; normal flower2_filter02.png; "
     "screen flower2_filter03.png k"},
    {"flower3", true,
     "levels 46 1.89 187; screen flower3_filter01.png; normal flower3_filter02.png"},
    {"flower4", true,
     "levels 46 1.89 187; soft-light flower4_filter01.png; lighten flower4_filter02.png k; "
     "screen flower4_filter03.png; normal flower4_filter04.png; screen flower4_filter05.png; "
     "normal flower4_filter06.png; screen flower4_filter07.png"},
    {"flower5", true,
     "levels 46 1.89 187; soft-light flower5_filter01.png; screen flower5_filter02.png; "
     "normal flower5_filter03.png; screen flower5_filter04.png; soft-light flower5_filter05.png"},
    {"flower6", true,
     "levels 46 1.89 187; screen flower6_filter01.png; normal flower6_filter02.png; "
     "soft-light flower6_filter03.png k; screen flower6_filter04.png"},
    {"flower7", true,
     "levels 46 1.89 187; normal flower7_filter01.png; soft-light flower7_filter02.png; "
     "screen flower7_filter03.png"},
    {"flower8", true,
     "levels 46 1.83 241; lighten flower8_filter01.png; screen flower8_filter02.png; "
     "normal flower8_filter03.png"},
    {"flower9", false,
     "levels 46 1.83 241; lighten flower9_filter01.png; screen flower9_filter02.png; "
     "normal flower9_filter03.png"},
    {"flower10", false, "levels 34 2.13 246; normal normal/Flower10_filter01.png"},
    {"butterfly", true,
     "levels 46 1.89 187; lighten butterfly_filter01.png k; screen butterfly_filter02.png; "
     "normal butterfly_filter03.png; screen butterfly_filter04.png k; "
     "soft-light butterfly_filter05.png"},
    {"butterfly2", false,
     "levels 34 2.13 246; soft-light normal/butterfly02_filter01.png; "
     "normal normal/butterfly02_filter02.png; screen normal/butterfly02_filter03.png"},
    {"balloon", true,
     "levels 46 1.89 187; screen balloon_filter01.png; normal balloon_filter02.png"},
    {"goldfish1", true,
     "levels 46 1.89 187; screen goldfish1_filter01.png; normal goldfish1_filter02.png; "
     "screen goldfish1_filter03.png u; multiply goldfish1_filter04.png k t"},
    {"goldfish2", true,
     "levels 46 1.89 187; soft-light goldfish2_filter01.png; normal goldfish2_filter02.png; "
     "screen goldfish2_filter03.png"},
    {"jellyfish", true,
     "levels 46 1.89 187; normal jellyfish_filter01.png; screen jellyfish_filter02.png; "
     "soft-light jellyfish_filter03.png; screen jellyfish_filter04.png"},
    {"ornaments", false,
     "levels 46 1.83 241; screen Ornaments_filter01.png; normal Ornaments_filter02.png; "
     "lighten Ornaments_filter03.png"},
    {"ume", false,
     "levels 60 2.13 246; normal ume_filter01.png; lighten ume_filter02.png; screen "
     "ume_filter03.png"},
    {"st_valentine", false,
     "levels 31 2.61 236; normal st_valentine_filter01.png; lighten st_valentine_filter02.png; "
     "soft-light st_valentine_filter03.png; screen st_valentine_filter04.png n"},
    {"chain", false,
     "levels 54 2.61 246; screen line_filter01.png; normal line_filter02.png; "
     "screen line_filter03.png"},
    {"kokage", false,
     "levels 20 2.91 236; soft-light normal/kokage_filter01.png; "
     "colour-dodge normal/kokage_filter02.png; multiply normal/kokage_filter03.png u F"},
    {"sakura", false,
     "levels 54 2.61 246; normal normal/sakura_filter01.png; screen normal/sakura_filter02.png"},
    {"waterdrop", false,
     "levels 34 2.13 246; screen normal/waterdrop_filter01.png; overlay "
     "normal/waterdrop_filter02.png; "
     "overlay normal/waterdrop_filter03.png"},
};

// One row for a named entry whose pictures are listed apart from its steps, so that several
// entries can share the same steps.
struct PictureSet {
    const char* name;
    // Only "color" is told apart when the steps are chosen, so "kogen" takes the same steps as
    // "silhouette".
    const char* builder;  // "silhouette", "kogen" or "color"
    // Separated by spaces and given out to the blends in order, so a name cannot contain a space
    // and there must be one for each blend.
    const char* pictures;
    // 4 mirrors the pictures, as silhouette1 does with those of silhouette0; the other rows have
    // 0.
    int rotate;
};

// The rule for face pictures is not applied to these rows: silhouette2 and kogen2 write their "_3"
// names out in full.
const PictureSet kPictureSets[] = {
    {"silhouette0", "silhouette",
     "silhouette_filter01.png silhouette_filter02.png silhouette_filter03.png", 0},
    {"silhouette1", "silhouette",
     "silhouette_filter01.png silhouette_filter02.png silhouette_filter03.png", 4},
    {"silhouette2", "silhouette",
     "silhouette_3_filter01.png silhouette_3_filter02.png silhouette_3_filter03.png", 0},
    {"kogen0", "kogen", "kogen_filter01.png kogen_filter02.png kogen_filter03-1.png", 0},
    {"kogen1", "kogen", "kogen_filter01.png kogen_filter02.png kogen_filter03-2.png", 0},
    {"kogen2", "kogen", "kogen_3_filter01.png kogen_3_filter02.png kogen_3_filter03.png", 0},
    {"color0", "color", "color_filter01.png color_filter02-1.png", 0},
    {"color1", "color", "color_filter01.png color_filter02-2.png", 0},
    {"color2", "color", "color_filter01.png color_filter02-3.png", 0},
};

// The picture sets' own steps: pictures are filled in from their list.
const char* const kSilhouetteSteps = "levels 34 2.13 246; overlay -; normal -; screen - n";
// Each "-" holds the place of a picture until planNamed fills it in, so there must be as many as
// the rows have names.
const char* const kColorSteps = "levels 17 1.45 244; overlay -; screen -";

// Read in both directions: parseStep goes from word to blend and describe from blend to word. Each
// blend must therefore have just one word here. The map is made on first use.
const std::map<std::string, StockBlend>& blendNames() {
    static const std::map<std::string, StockBlend> names = {
        {"normal", StockBlend::Normal},          {"screen", StockBlend::Screen},
        {"multiply", StockBlend::Multiply},      {"soft-light", StockBlend::SoftLight},
        {"overlay", StockBlend::Overlay},        {"hard-light", StockBlend::HardLight},
        {"lighten", StockBlend::Lighten},        {"colour-burn", StockBlend::ColorBurn},
        {"colour-dodge", StockBlend::ColorDodge}};
    return names;
}

// A step of the notation; `faceOnly` collects the face-variant flags (k, F).
struct Parsed {
    Step step;
    // This flag and the next matter only to familyPlan when it makes a face variant; planOf copies
    // the step alone and leaves them behind.
    bool keepForFace = false;
    bool faceScreen = false;
};

// The first word picks the operation, and the tokens after it are recognised by their form, not
// their place. "multiply goldfish1_filter04.png k t" becomes a multiply blend with that picture,
// kept for the face variant and not terminal.
Parsed parseStep(const std::string& text) {
    std::istringstream in(text);
    std::string word;
    in >> word;
    Parsed parsed;
    Step& step = parsed.step;
    static const std::map<std::string, Op> ops = {{"levels", Op::Levels},
                                                  {"auto-level", Op::AutoLevel},
                                                  {"curve", Op::ToneCurve},
                                                  {"balance", Op::ColorBalance},
                                                  {"saturation", Op::Saturation},
                                                  {"gamma", Op::Gamma},
                                                  {"auto-colour-balance", Op::AutoColorBalance},
                                                  {"tilt-shift", Op::TiltShift},
                                                  {"pop-art", Op::PopArt},
                                                  {"grayscale", Op::Grayscale},
                                                  {"alpha-mix", Op::AlphaMix}};
    // The operations and the blends are separate word lists, so no word may stand in both: the
    // operation would win. A word found in neither leaves the step's operation at its default.
    if (auto op = ops.find(word); op != ops.end()) {
        step.op = op->second;
    } else if (auto blend = blendNames().find(word); blend != blendNames().end()) {
        step.op = Op::Blend;
        step.blend = blend->second;
    }
    std::string token;
    while (in >> token) {
        char* end = nullptr;
        const double number = std::strtod(token.c_str(), &end);
        // A token is a number only if strtod reads it to its end. This has to come before the
        // picture test, which goes by the dot: "0.69" has one too and would be taken for a file
        // name. It also means that a picture name needs its extension, or it would be compared
        // with the flags and dropped.
        if (end && *end == '\0' && end != token.c_str() && token != "-")
            step.values.push_back(number);
        else if (token.find('.') != std::string::npos || token == "-")
            step.picture = token == "-" ? std::string() : token;
        else if (token == "u")
            step.smooth = false;
        else if (token == "n")
            step.mirror = false;
        else if (token == "t")
            step.link = Step::Link::NotTerminal;
        else if (token == "x")
            step.link = Step::Link::Unlinked;
        else if (token == "k")
            parsed.keepForFace = true;
        else if (token == "F")
            parsed.faceScreen = true;
    }
    return parsed;
}

// Cuts the text at each ";" and parses the pieces in order. Pieces that are empty or only spaces
// are skipped, so a trailing ";" adds no step.
std::vector<Parsed> parseSteps(const char* text) {
    std::vector<Parsed> steps;
    std::string all(text);
    std::size_t start = 0;
    while (start <= all.size()) {
        // When no further ";" is found, the end is the text's length, so the last piece is taken
        // whole; the next start then lies past the end and stops the loop.
        const std::size_t end = std::min(all.find(';', start), all.size());
        const std::string part = all.substr(start, end - start);
        if (part.find_first_not_of(' ') != std::string::npos)
            steps.push_back(parseStep(part));
        start = end + 1;
    }
    return steps;
}

// The face variant of a picture: "_3" before "_filter", the package's face folder.
std::string facePicture(const std::string& name) {
    // Both changes are made by name alone: "normal/hanabi_filter01.png" becomes
    // "face/hanabi_3_filter01.png", and "flower1_filter01.png" becomes "flower1_3_filter01.png". A
    // name without "_filter" gets no "_3".
    std::string face = name;
    // Searching backwards from position 0 can match only at the start, so this is a prefix test; 7
    // is the length of "normal/".
    if (face.rfind("normal/", 0) == 0)
        face = "face/" + face.substr(7);
    if (const auto at = face.find("_filter"); at != std::string::npos)
        face.insert(at, "_3");
    return face;
}

// Works on the name as it stands by then, so for a face variant the thumbnail is that of the face
// picture.
std::string thumbnailOf(const std::string& name, bool thumbnail) {
    return thumbnail ? FileNameManager::getThumbnailFileNameAtNormalFileName(name) : name;
}

// The last stage for plans made from text: it drops the face flags, switches the picture names to
// thumbnails when asked and records the rotation. The special mark is left to planNamed.
Plan planOf(const std::vector<Parsed>& parsed, bool thumbnail, int rotate) {
    Plan plan;
    plan.rotate = rotate;
    for (const auto& p : parsed) {
        Step step = p.step;
        // Steps such as levels have no picture, and an empty name must stay empty instead of being
        // turned into a thumbnail name.
        if (!step.picture.empty())
            step.picture = thumbnailOf(step.picture, thumbnail);
        plan.steps.push_back(std::move(step));
    }
    return plan;
}

// The whole name must match, with case. The result points into the static table, so it stays valid
// and must not be freed.
const Family* familyNamed(std::string_view name) {
    for (const auto& family : kFamilies) {
        if (name == family.name)
            return &family;
    }
    return nullptr;
}

// The stream's default format drops trailing zeros and keeps six significant digits: 46 prints as
// "46" and 0.28125 in full.
std::string number(double v) {
    std::ostringstream out;
    out << v;
    return out.str();
}

// Does roughly the reverse of parseStep, but on the finished step: thumbnail and face names show
// as they will be loaded, and the k and F flags are gone.
std::string describe(const Step& step, int rotate) {
    // Indexed by the number of the operation, so the order must follow that of Op, and a new
    // operation needs its word at the matching place. The empty string fills the place of Blend,
    // whose word comes from blendNames().
    static const char* const kOps[] = {"levels",
                                       "auto-level",
                                       "curve",
                                       "balance",
                                       "saturation",
                                       "gamma",
                                       "auto-colour-balance",
                                       "tilt-shift",
                                       "pop-art",
                                       "grayscale",
                                       "",
                                       "alpha-mix"};
    std::string line;
    if (step.op == Op::Blend) {
        for (const auto& [name, blend] : blendNames()) {
            if (blend == step.blend)
                line = name;
        }
    } else {
        line = kOps[static_cast<int>(step.op)];
    }
    // Only the levels are joined by slashes after the first value: 46, 1.89 and 187 give "levels
    // 46/1.89/187", while a curve reads "curve 0 0 53 20".
    LIRVANE_GCC12_STRING_BOUNDS_BEGIN
    for (std::size_t i = 0; i < step.values.size(); ++i)
        line += (step.op == Op::Levels && i > 0 ? "/" : " ") + number(step.values[i]);
    LIRVANE_GCC12_STRING_BOUNDS_END
    if (step.op == Op::Blend || step.op == Op::AlphaMix) {
        line += " " + step.picture;
        if (!step.smooth)
            line += " unsmoothed";
        // Mode 4 is the only rotation other than 0 that planNamed gives, so it is the only one
        // with a word here.
        if (step.mirror && rotate == 4)
            line += " mirrored";
    }
    if (step.link == Step::Link::NotTerminal)
        line += " (not terminal)";
    else if (step.link == Step::Link::Unlinked)
        line += " (unlinked)";
    return line;
}

}  // namespace

// Makes a family's plan for entries and builders alike. The face rules come first, on the plain
// picture names, and planOf then adds thumbnails and rotation.
std::optional<GPUFilterList::Plan> GPUFilterList::familyPlan(std::string_view family, bool face,
                                                             bool thumbnail, int rotate) {
    const Family* found = familyNamed(family);
    if (!found)
        return std::nullopt;
    // Parsed afresh for each call, so the changes below touch this copy and not the table.
    auto parsed = parseSteps(found->steps);
    if (face) {
        for (auto& p : parsed) {
            Step& step = p.step;
            // For hanabi2 this turns 46/1.89/187 into 46/1.69/235; hanabi3, whose flag is false,
            // keeps 34/2.13/246.
            if (step.op == Op::Levels && found->faceLevels)
                step.values = {46, 1.69, 235};
            if (step.op != Op::Blend)
                continue;
            // In the face variant of hanabi1 the lighten blend takes "hanabi1_3_filter01.png",
            // while the screen blend, marked k, keeps "hanabi1_filter02.png".
            if (!p.keepForFace)
                step.picture = facePicture(step.picture);
            // In kokage the unsmoothed multiply becomes a smoothed screen, with the face picture
            // set just above.
            if (p.faceScreen) {
                step.blend = StockBlend::Screen;
                step.smooth = true;
            }
        }
    }
    return planOf(parsed, thumbnail, rotate);
}

// Looks in four places in turn: the single chains, the gokusaix3 names, the picture sets and last
// the families. The first match wins, so a new single or set name must not equal a family name
// with 0, 1 or 2 after it.
std::optional<GPUFilterList::Plan> GPUFilterList::planNamed(std::string_view name, bool thumbnail) {
    for (const auto& single : kSingles) {
        if (name == single.name) {
            Plan plan = planOf(parseSteps(single.steps), thumbnail, 0);
            // The steps stay in the plan beside the mark: build() takes its two pictures from
            // them, and planOfEntry lists them.
            if (name == "sweets0")
                plan.special = Plan::Special::Sweets;
            return plan;
        }
    }
    if (name == "gokusaix30" || name == "gokusaix31" || name == "gokusaix32") {
        // Read on each lookup, so the same name can give another chain after the setting changes.
        const bool face = foundation::UserDefaults::standard().boolForKey("isFace");
        // The row is the entry's last digit and the column the face setting: gokusaix31 gives
        // ZedevazHighMiddle, or ZedevazFukei with a face.
        static const Plan::Special kChoice[3][2] = {
            {Plan::Special::ZedevazFukei, Plan::Special::ZedevazLowMiddle},
            {Plan::Special::ZedevazHighMiddle, Plan::Special::ZedevazFukei},
            {Plan::Special::ZedevazLowMiddle, Plan::Special::ZedevazHighMiddle}};
        Plan plan;
        // The digit needs no range check, because the three names compared above end in 0, 1 or 2.
        plan.special = kChoice[name.back() - '0'][face ? 1 : 0];
        return plan;
    }
    for (const auto& set : kPictureSets) {
        if (name != set.name)
            continue;
        // The builder is compared as text, since comparing the two character pointers would not
        // compare their content.
        auto parsed =
            parseSteps(std::string_view(set.builder) == "color" ? kColorSteps : kSilhouetteSteps);
        std::istringstream pictures(set.pictures);
        // Each blend takes the next name and the levels take none: color0 gets
        // "color_filter01.png" for its overlay and "color_filter02-1.png" for its screen. This
        // must come before planOf, which makes the thumbnail names.
        for (auto& p : parsed) {
            if (p.step.op == Op::Blend)
                pictures >> p.step.picture;
        }
        return planOf(parsed, thumbnail, set.rotate);
    }
    // A family entry needs at least one character before its digit. The check also keeps back()
    // from being called on an empty name.
    if (name.size() < 2)
        return std::nullopt;
    const char variant = name.back();
    if (variant < '0' || variant > '2')
        return std::nullopt;
    // Only the last digit is the variant: "flower102" is flower10 with a face, and "flower10" is
    // flower1 as it is. 0 is plain, 1 mirrored and 2 the face variant, so an entry cannot be both
    // mirrored and a face; builderWithName can ask for both.
    return familyPlan(name.substr(0, name.size() - 1), variant == '2', thumbnail,
                      variant == '1' ? 4 : 0);
}

// Lists names that planNamed can resolve, in the order in which it searches. The gokusaix3 names
// are in no table, so they are written out here as they are there.
std::vector<std::string> GPUFilterList::entryNames() {
    std::vector<std::string> names;
    for (const auto& single : kSingles)
        names.push_back(single.name);
    for (const char* name : {"gokusaix30", "gokusaix31", "gokusaix32"})
        names.push_back(name);
    for (const auto& set : kPictureSets)
        names.push_back(set.name);
    for (const auto& family : kFamilies) {
        // The same three digits that planNamed accepts; a new variant has to be added in both
        // places.
        for (const char* variant : {"0", "1", "2"})
            names.push_back(std::string(family.name) + variant);
    }
    return names;
}

// Families only, since the single chains and picture sets cannot be reached through
// builderWithName. A name such as "hanabi1" is in the entry list too, but stands for another look
// there.
std::vector<std::string> GPUFilterList::builderNames() {
    std::vector<std::string> names;
    for (const auto& family : kFamilies) {
        names.push_back(family.name);
        // The ending must be the one builderWithName strips off.
        names.push_back(std::string(family.name) + "ForFace");
    }
    return names;
}

// Uses the same planNamed as filterWithName, so the text follows the plan that would be built,
// without making a filter or loading a picture. A picture that cannot be had is therefore still
// listed.
std::vector<std::string> GPUFilterList::planOfEntry(std::string_view name, bool thumbnail) {
    const auto plan = planNamed(name, thumbnail);
    if (!plan)
        return {};
    // The Zedevaz plans have no steps to describe, so each gives one fixed line. Sweets falls to
    // the default and has its steps listed like an ordinary plan.
    switch (plan->special) {
        case Plan::Special::ZedevazFukei:
            return {"zedevaz fukei"};
        case Plan::Special::ZedevazHighMiddle:
            return {"zedevaz high middle"};
        case Plan::Special::ZedevazLowMiddle:
            return {"zedevaz low middle"};
        default:
            break;
    }
    std::vector<std::string> lines;
    for (const auto& step : plan->steps)
        lines.push_back(describe(step, plan->rotate));
    // The blur belongs to the sweets group and is not a step of the plan, so its line is added by
    // hand.
    if (plan->special == Plan::Special::Sweets)
        lines.push_back("box blur, mixed 0.5 under the above");
    return lines;
}
