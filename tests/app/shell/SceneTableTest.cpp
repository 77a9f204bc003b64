// Every scene and segue the application's code asks the storyboard registry for exists once
// the application has registered its storyboards: the lookups are read from the sources
// (storyboard names and identifiers as literals or named constants), the registry is read
// back, and every scene it holds is made once.

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/shell/LRVStoryboards.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/ViewController.h"
#include "support/Fixtures.h"
#include "support/TestFixture.h"

namespace {

namespace fs = std::filesystem;

// One source file, read whole because the lookups are searched for in its text. The constants and
// includes are gathered once, when the tree is read.
struct SourceFile {
    fs::path path;
    std::string text;
    // Flat for the whole file: the class or namespace around a constant is not kept. Where a name
    // is declared twice, the first text stays.
    std::map<std::string, std::string> constants;  // kName -> its text
    // Relative to the root of the tree, which is put in front when a header is looked up.
    std::vector<std::string> includes;             // "app/..." headers it includes
};

// A lookup found in the sources: what it asks for, as written, and where.
struct Lookup {
    // Decides which check the test makes.
    std::string kind;  // "scene", "storyboard", "initial", "segue"
    // Empty for the kinds "storyboard" and "segue", and for a scene whose storyboard could not be
    // told from the code.
    std::optional<std::string> storyboard;
    // The storyboard's own name for the kind "storyboard", and an empty text for "initial".
    std::string name;
    // File and line, such as "Foo.cpp:12". A segue has the file's stem and a space in front, "Foo
    // Foo.cpp:12", from which the test takes the screen class.
    std::string where;
};

// Reads all sources in the constructor and does not change them afterwards, so the pointers that
// fileAt() hands out stay valid as long as the tree does.
class SourceTree {
  public:
    explicit SourceTree(const fs::path& root) : root_(root) {
        // Throws if the folder is missing, which fails the test and does not pass for an empty
        // tree.
        for (const auto& entry : fs::recursive_directory_iterator(root / "app")) {
            const auto extension = entry.path().extension();
            if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h"))
                continue;
            SourceFile file{entry.path(), testsupport::readFile(entry.path()), {}, {}};
            // Has to come before the move below, which takes the text away.
            readDeclarations(file);
            files_.push_back(std::move(file));
        }
    }

    const std::vector<SourceFile>& files() const { return files_; }

    // The text an argument stands for: a literal, a constant of this file, of the headers it
    // includes or of a named class; nothing for a parameter handed on (a helper's own
    // argument, checked where the helper is called). Unreadable named constants are errors.
    std::optional<std::string> resolve(const SourceFile& file, std::string argument,
                                       std::vector<std::string>& errors) const {
        // The patterns below are anchored at both ends, and an argument after a comma still has
        // its leading space.
        argument = trim(argument);
        // Takes "Main" and std::string("Main") alike, and yields Main for both.
        static const std::regex literal(R"re(^(?:std::string\()?"([^"]*)"\)?$)re");
        // One qualifier, with or without a leading "::". LRVStoryboards::kMainStoryboard splits
        // into the class and the constant.
        static const std::regex scoped(R"(^(?:::)?(\w+)::(k\w+)$)");
        // The capital after the k keeps ordinary variables such as "key" from being taken for
        // constants.
        static const std::regex constant(R"(^k[A-Z]\w*$)");
        std::smatch match;
        if (std::regex_match(argument, match, literal))
            return match[1].str();
        if (std::regex_match(argument, match, scoped)) {
            // The files named after the class or holding a namespace of that name come first. The
            // second attempt follows the headers from the asking file and also knows structs.
            if (auto value = classConstant(match[1].str(), match[2].str()))
                return value;
            if (auto value = scopeConstant(file, match[1].str(), match[2].str(), 0))
                return value;
            errors.push_back(file.path.filename().string() + ": cannot read " + argument);
            return std::nullopt;
        }
        if (std::regex_match(argument, constant)) {
            if (auto value = fileConstant(file, argument, 0))
                return value;
            errors.push_back(file.path.filename().string() + ": cannot read " + argument);
        }
        // Reached by parameters and other expressions without an error, and by an unreadable
        // constant after its error is noted.
        return std::nullopt;
    }

  private:
    static std::string trim(std::string text) {
        const auto first = text.find_first_not_of(" \t\n");
        const auto last = text.find_last_not_of(" \t\n");
        // For a text of blanks the first position is npos, and substr() would throw on it.
        return first == std::string::npos ? "" : text.substr(first, last - first + 1);
    }

    static void readDeclarations(SourceFile& file) {
        // Takes the char pointer, char array and string_view forms when name and text stand on one
        // line: constexpr char kMain[] = "Main" gives kMain with the text Main.
        static const std::regex declaration(
            R"re(constexpr\s+(?:const\s+)?(?:char\s*\*\s*(?:const\s+)?|char\s+|std::string_view\s+)(k\w+)(?:\[\])?\s*=\s*"([^"]*)")re");
        static const std::regex include(R"re(#include\s+"(app/[^"]+)")re");
        // Line by line, and only the lines that can hold one: the sources are large.
        std::size_t start = 0;
        while (start < file.text.size()) {
            std::size_t end = file.text.find('\n', start);
            // The last line may lack its newline. It then ends with the text, and the next start
            // lies beyond the size, which ends the loop.
            if (end == std::string::npos)
                end = file.text.size();
            const std::string line = file.text.substr(start, end - start);
            start = end + 1;
            std::smatch match;
            // The plain searches come first because they are cheap; the regular expressions run on
            // the few lines that pass them.
            if (line.find("constexpr") != std::string::npos &&
                std::regex_search(line, match, declaration))
                file.constants.emplace(match[1].str(), match[2].str());
            else if (line.rfind("#include \"app/", 0) == 0 &&
                     std::regex_search(line, match, include))
                file.includes.push_back(match[1].str());
        }
    }

    // Compares paths as they are written. This works because the callers build them from the same
    // root as the directory walk. A null answer means there is no such file in the tree, and the
    // callers pass over it.
    const SourceFile* fileAt(const fs::path& path) const {
        for (const auto& file : files_)
            if (file.path == path)
                return &file;
        return nullptr;
    }

    std::optional<std::string> classConstant(const std::string& type,
                                             const std::string& name) const {
        // A class is found by its file's stem, so both Foo.h and Foo.cpp are asked for a constant
        // of Foo.
        for (const auto& file : files_) {
            if (file.path.stem() != type)
                continue;
            auto found = file.constants.find(name);
            if (found != file.constants.end())
                return found->second;
        }
        // Or a namespace of that name (the hand-over headers name scenes so).
        for (const auto& file : files_) {
            // Needs the namespace written with a single space before the brace. The constant may
            // stand anywhere in that file, since the list is flat.
            if (file.text.find("namespace " + type + " {") == std::string::npos)
                continue;
            auto found = file.constants.find(name);
            if (found != file.constants.end())
                return found->second;
        }
        return std::nullopt;
    }

    // A constant of a namespace or struct `scope` declared in the file, its own header or a
    // header it includes (the scene names a feature publishes for the others), a few levels
    // deep.
    std::optional<std::string> scopeConstant(const SourceFile& file, const std::string& scope,
                                             const std::string& name, int depth) const {
        // The file counts as soon as it opens the scope; whether the constant stands inside that
        // scope is not checked.
        if (file.text.find("namespace " + scope + " {") != std::string::npos ||
            file.text.find("struct " + scope + " {") != std::string::npos)
            if (auto found = file.constants.find(name); found != file.constants.end())
                return found->second;
        // Tested after the file's own constants, so a file at depth 4 is still read but its
        // headers are not followed. The limit also ends the recursion where headers include one
        // another.
        if (depth > 3)
            return std::nullopt;
        // The file's own header goes first, then the includes as written; the first value found
        // wins.
        std::vector<fs::path> next;
        if (file.path.extension() == ".cpp")
            next.push_back(fs::path(file.path).replace_extension(".h"));
        for (const auto& header : file.includes)
            next.push_back(root_ / header);
        for (const auto& path : next)
            if (const SourceFile* other = fileAt(path))
                if (auto value = scopeConstant(*other, scope, name, depth + 1))
                    return value;
        return std::nullopt;
    }

    // A constant of the file, of its own header, or of a header it includes (its base
    // classes' among them), a few levels deep.
    std::optional<std::string> fileConstant(const SourceFile& file, const std::string& name,
                                            int depth) const {
        // Unlike scopeConstant(), this takes the name from whichever file on the way declares it.
        // The nearest one wins, as the file is asked before its headers.
        if (auto found = file.constants.find(name); found != file.constants.end())
            return found->second;
        // The same limit as in scopeConstant(): for Foo.cpp at depth 0, Foo.h is depth 1 and the
        // headers it includes are depth 2.
        if (depth > 3)
            return std::nullopt;
        std::vector<fs::path> next;
        if (file.path.extension() == ".cpp")
            next.push_back(fs::path(file.path).replace_extension(".h"));
        for (const auto& header : file.includes)
            next.push_back(root_ / header);
        for (const auto& path : next)
            if (const SourceFile* other = fileAt(path))
                if (auto value = fileConstant(*other, name, depth + 1))
                    return value;
        return std::nullopt;
    }

    fs::path root_;
    std::vector<SourceFile> files_;
};

// The arguments of the call whose opening parenthesis is at `open`, split at the top level.
std::vector<std::string> argumentsAt(const std::string& text, std::size_t open) {
    // ("Main", make(1, 2)) gives two arguments, "Main" and make(1, 2), the second with its leading
    // space. An empty pair of parentheses gives one empty argument, which resolve() turns into
    // nothing.
    std::vector<std::string> arguments;
    std::string current;
    // Parentheses, braces and square brackets count alike, as in well-formed code they close in
    // the right order.
    int depth = 0;
    bool inString = false;
    for (std::size_t i = open; i < text.size(); ++i) {
        const char c = text[i];
        // Commas and brackets inside a string literal are plain text and must not split the
        // argument.
        if (inString) {
            current += c;
            // Takes the escaped character along, so that an escaped quote does not end the string.
            if (c == '\\' && i + 1 < text.size())
                current += text[++i];
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
            current += c;
            continue;
        }
        if (c == '(' || c == '{' || c == '[') {
            // The call's own parenthesis raises the depth from 0 to 1 and is not copied; those
            // nested in an argument are.
            if (depth++ > 0)
                current += c;
            continue;
        }
        if (c == ')' || c == '}' || c == ']') {
            // Back at 0, this is the end of the call, and the last argument has no comma after it
            // to store it.
            if (--depth == 0) {
                arguments.push_back(current);
                return arguments;
            }
            current += c;
            continue;
        }
        if (c == ',' && depth == 1) {
            arguments.push_back(current);
            current.clear();
            continue;
        }
        current += c;
    }
    // Reached when the text ends before the call is closed: the arguments ended by a comma are
    // returned, the unfinished one is not.
    return arguments;
}

int lineOf(const std::string& text, std::size_t at) {
    // Counts the newlines before the position, so a place on the first line gives 1.
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + at, '\n'));
}

// Every lookup the application's sources make.
std::vector<Lookup> lookupsIn(const SourceTree& tree, std::vector<std::string>& errors) {
    std::vector<Lookup> lookups;
    for (const auto& file : tree.files()) {
        const std::string& text = file.text;
        auto where = [&](std::size_t at) {
            return file.path.filename().string() + ":" + std::to_string(lineOf(text, at));
        };
        // Each call of `function` (as a whole word), with its arguments.
        auto calls = [&](const std::string& function, auto&& handle) {
            // Goes on one character after the last match, not after the call, so calls nested in
            // the arguments are found as well.
            for (std::size_t at = text.find(function + "("); at != std::string::npos;
                 at = text.find(function + "(", at + 1)) {
                // Keeps a name from matching the end of a longer one. A "::", "." or "->" in front
                // is let through, as that is how members are called.
                if (at > 0 &&
                    (std::isalnum(static_cast<unsigned char>(text[at - 1])) || text[at - 1] == '_'))
                    continue;
                // Declarations and definitions are no calls.
                const auto lineStart = text.rfind('\n', at) + 1;
                const std::string before = text.substr(lineStart, at - lineStart);
                if (before.find("void ") != std::string::npos ||
                    before.find("std::shared_ptr<") != std::string::npos ||
                    before.find("bool ") != std::string::npos ||
                    before.find("static ") != std::string::npos)
                    continue;
                // The position after the name is that of the opening parenthesis, where
                // argumentsAt() has to start.
                handle(at, argumentsAt(text, at + function.size()));
            }
        };
        auto resolve = [&](const std::string& argument) {
            return tree.resolve(file, argument, errors);
        };
        // The storyboard a lookup on a storyboard object refers to: the last one the code
        // named just before it.
        auto storyboardBefore = [&](std::size_t at) -> std::optional<std::string> {
            const auto named = text.rfind("storyboardWithName(", at);
            // A name more than 400 characters back is taken to belong to other code. The scene
            // then has no storyboard, and the test accepts it in any of them.
            if (named == std::string::npos || at - named > 400)
                return std::nullopt;
            auto arguments = argumentsAt(text, named + std::string("storyboardWithName").size());
            return arguments.empty() ? std::nullopt : resolve(arguments[0]);
        };

        calls("storyboardWithName", [&](std::size_t at, const std::vector<std::string>& args) {
            if (auto name = args.empty() ? std::nullopt : resolve(args[0]))
                lookups.push_back({"storyboard", std::nullopt, *name, where(at)});
        });
        calls("instantiateViewControllerWithIdentifier",
              [&](std::size_t at, const std::vector<std::string>& args) {
                  if (auto name = args.empty() ? std::nullopt : resolve(args[0]))
                      lookups.push_back({"scene", storyboardBefore(at), *name, where(at)});
              });
        calls("instantiateInitialViewController",
              [&](std::size_t at, const std::vector<std::string>&) {
                  // Without a storyboard there is nothing to ask for a first scene, so such a call
                  // is left out.
                  if (auto storyboard = storyboardBefore(at))
                      lookups.push_back({"initial", storyboard, "", where(at)});
              });
        calls("instantiateNavigation", [&](std::size_t at, const std::vector<std::string>& args) {
            if (auto name = args.empty() ? std::nullopt : resolve(args[0]))
                lookups.push_back(
                    {"scene", std::string(LRVStoryboards::kMainStoryboard), *name, where(at)});
        });
        // The base screens' transitions: (storyboard, identifier, ...) or, on the main
        // storyboard, (identifier, flag[, flag]).
        for (const char* function :
             {"transScreenWithStoryBoardName", "transScreenNoTopWithStoryBoardName",
              "BaseScreenSupport::transScreen", "BaseScreenSupport::instantiate",
              "BaseScreenSupport::instantiate<"}) {
            calls(function, [&](std::size_t at, const std::vector<std::string>& args) {
                // The comparison gives 1 for BaseScreenSupport::transScreen, whose storyboard is
                // its second argument, and 0 for the others. That call therefore needs at least
                // three arguments, the others two.
                std::size_t first = std::string(function) == "BaseScreenSupport::transScreen";
                if (args.size() < first + 2)
                    return;
                auto storyboard = resolve(args[first]);
                auto name = resolve(args[first + 1]);
                // Both arguments have been resolved by now, so an unreadable constant in either is
                // reported even if the other is a mere parameter.
                if (storyboard && name)
                    lookups.push_back({"scene", storyboard, *name, where(at)});
            });
        }
        calls("transScreen", [&](std::size_t at, const std::vector<std::string>& args) {
            // This pass also meets the BaseScreenSupport::transScreen calls, since "::" may stand
            // before the name. An object as their first argument resolves to nothing, and they add
            // no second lookup.
            if (args.size() >= 2 && args.size() <= 3)
                if (auto name = resolve(args[0]))
                    lookups.push_back(
                        {"scene", std::string(LRVStoryboards::kMainStoryboard), *name, where(at)});
        });
        calls("performSegueWithIdentifier",
              [&](std::size_t at, const std::vector<std::string>& args) {
                  if (auto name = args.empty() ? std::nullopt : resolve(args[0]))
                      lookups.push_back({"segue", std::nullopt, *name,
                                         file.path.stem().string() + " " + where(at)});
              });
    }
    return lookups;
}

std::string typeName(const ui::ViewController& controller) {
    int status = 0;
    // typeid gives the type of the actual screen, not of the base, because the base class is
    // polymorphic. With no buffer passed in, the demangled text is allocated with malloc and is
    // the caller's to free.
    char* demangled = abi::__cxa_demangle(typeid(controller).name(), nullptr, nullptr, &status);
    // Copied before the buffer is freed. If demangling fails, the mangled name is used, and free()
    // accepts the null pointer.
    std::string name = status == 0 && demangled ? demangled : typeid(controller).name();
    std::free(demangled);
    return name;
}

class SceneTableTest : public testsupport::Fixture {
  protected:
    void SetUp() override {
        Fixture::SetUp();
        // The registry is shared by the whole process, so it is emptied before the scenes are
        // registered and again in TearDown.
        ui::Storyboard::resetRegistry();
        LRVStoryboards::registerScenes();
    }
    void TearDown() override {
        ui::Storyboard::resetRegistry();
        Fixture::TearDown();
    }
    // The registry lists pairs of storyboard and scene; the set leaves one entry for each
    // storyboard.
    static std::set<std::string> storyboards() {
        std::set<std::string> names;
        for (const auto& [storyboard, identifier] : ui::Storyboard::registeredScenes())
            names.insert(storyboard);
        return names;
    }
};

// Each registered scene makes its screen, a container's first screen included, and each
// segue leads to a scene of its storyboard.
TEST_F(SceneTableTest, EveryRegisteredSceneAndSegueLeadsToAScreen) {
    ::testing::internal::CaptureStderr();
    // The error output is already being captured here, as a missing scene further down, such as a
    // container's first one, is looked for in that text and not in the returned pointer.
    for (const auto& [storyboard, identifier] : ui::Storyboard::registeredScenes()) {
        auto board = ui::Storyboard::storyboardWithName(storyboard);
        ASSERT_TRUE(board);
        EXPECT_TRUE(board->instantiateViewControllerWithIdentifier(identifier))
            << storyboard << " / " << identifier;
    }
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(said.find("has no scene"), std::string::npos) << said;
    // The destination is looked up in the segue's own storyboard; a scene of the same name in
    // another one does not count.
    for (const auto& segue : ui::Storyboard::registeredSegues())
        EXPECT_TRUE(ui::Storyboard::hasScene(segue.storyboard, segue.destination))
            << segue.storyboard << " / " << segue.source << " segue \"" << segue.identifier
            << "\" leads to the missing scene \"" << segue.destination << "\"";
}

// Every storyboard, scene and segue the code names is registered, in the storyboard the
// code looks in.
TEST_F(SceneTableTest, EverySceneTheCodeAsksForIsRegistered) {
    const SourceTree tree(testsupport::fixturePath("../../src").lexically_normal());
    std::vector<std::string> errors;
    const auto lookups = lookupsIn(tree, errors);
    // Does not stop the test, so all unreadable constants are reported together with the missing
    // scenes.
    for (const auto& error : errors)
        ADD_FAILURE() << error << " (a lookup should name its scene by a literal or a constant)";
    // The reading of the sources must find the lookups at all.
    ASSERT_GT(lookups.size(), 60u);

    // The scenes of each screen class, for the segues it performs on itself.
    std::map<std::string, std::set<std::pair<std::string, std::string>>> scenesOfClass;
    // Makes each scene once to learn the class of its screen. One class may serve several scenes,
    // hence a set for each name.
    for (const auto& [storyboard, identifier] : ui::Storyboard::registeredScenes()) {
        if (auto screen = ui::Storyboard::storyboardWithName(storyboard)
                              ->instantiateViewControllerWithIdentifier(identifier))
            scenesOfClass[typeName(*screen)].insert({storyboard, identifier});
    }
    const auto segues = ui::Storyboard::registeredSegues();
    const auto names = storyboards();
    for (const auto& lookup : lookups) {
        SCOPED_TRACE(lookup.where);
        if (lookup.kind == "storyboard") {
            EXPECT_TRUE(names.count(lookup.name)) << "no storyboard \"" << lookup.name << "\"";
        } else if (lookup.kind == "initial") {
            // The storyboard can be read without a test, because lookupsIn() records this kind
            // only when it knows one.
            auto board = ui::Storyboard::storyboardWithName(*lookup.storyboard);
            // The board is tested first, so an unknown storyboard fails the check and is not
            // followed through a null pointer.
            EXPECT_TRUE(board && board->instantiateInitialViewController())
                << "no first scene in \"" << *lookup.storyboard << "\"";
        } else if (lookup.kind == "scene" && lookup.storyboard) {
            EXPECT_TRUE(ui::Storyboard::hasScene(*lookup.storyboard, lookup.name))
                << "\"" << *lookup.storyboard << "\" has no scene \"" << lookup.name << "\"";
        } else if (lookup.kind == "scene") {
            // The storyboard is unknown here, so one that has the scene is enough.
            EXPECT_TRUE(std::any_of(names.begin(), names.end(),
                                    [&](const std::string& storyboard) {
                                        return ui::Storyboard::hasScene(storyboard, lookup.name);
                                    }))
                << "no storyboard has a scene \"" << lookup.name << "\"";
        } else if (lookup.kind == "segue") {
            // "Foo Foo.cpp:12" gives Foo: a screen's class is taken to have the name of its source
            // file.
            const std::string screenClass = lookup.where.substr(0, lookup.where.find(' '));
            const auto own = scenesOfClass.find(screenClass);
            EXPECT_TRUE(
                std::any_of(segues.begin(), segues.end(),
                            [&](const auto& segue) {
                                // The identifier alone decides when no scene has a screen of that
                                // class, as for a helper or a base class. Otherwise the segue must
                                // also start from one of the class's own scenes, in the same
                                // storyboard.
                                return segue.identifier == lookup.name &&
                                       (own == scenesOfClass.end() ||
                                        own->second.count({segue.storyboard, segue.source}));
                            }))
                << "no segue \"" << lookup.name << "\""
                << (own == scenesOfClass.end() ? "" : " from the scenes of " + screenClass);
        }
    }
}

}  // namespace
