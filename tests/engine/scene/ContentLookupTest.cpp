#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/scene/Content.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// A content folder is one that holds the scene catalogue.
void make_content(const fs::path& dir) {
    fs::create_directories(dir / "scenes");
    std::ofstream(dir / "scenes" / "catalogue.json") << "{}";
}

}  // namespace

// An install laid out as under a prefix: PREFIX/games/errand and its data in
// PREFIX/share/games/errand; a build tree's content beside or above the
// executable; the source tree last. Each case lists which of them hold content.
TEST(ContentLookupTest, TakesTheFirstFolderThatHoldsTheCatalogue) {
    struct Case {
        const char* name;
        bool beside;       // PREFIX/games/content
        bool above;        // PREFIX/content (../content)
        bool data;         // PREFIX/share/games/errand
        bool data_empty;   // the data folder there, but without a catalogue
        const char* want;  // relative to the temp folder
    };
    const Case cases[] = {
        {"source tree alone", false, false, false, false, "source/content"},
        {"an install's data folder", false, false, true, false, "prefix/share/games/errand"},
        {"beside the binary before the data folder", true, false, true, false, "prefix/games/content"},
        {"a folder above the binary before the data folder", false, true, true, false, "prefix/content"},
        {"a data folder without a catalogue is passed over", false, false, false, true, "source/content"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir tmp;
        const fs::path root = fs::canonical(tmp.path());
        const fs::path prefix = root / "prefix";
        fs::create_directories(prefix / "games");
        make_content(root / "source" / "content");
        if (c.beside) {
            make_content(prefix / "games" / "content");
        }
        if (c.above) {
            make_content(prefix / "content");
        }
        if (c.data) {
            make_content(prefix / "share" / "games" / "errand");
        }
        if (c.data_empty) {
            fs::create_directories(prefix / "share" / "games" / "errand");
        }
        // SDL gives the executable's folder with a trailing slash.
        const std::string found = Content::find_directory((prefix / "games").string() + "/", "../share/games/errand",
                                                          (root / "source").string());
        EXPECT_EQ(found, (root / c.want).string());
    }
}

// With no executable path known (SDL could not tell), only the source tree is left.
TEST(ContentLookupTest, NoBinaryFolderFallsBackToTheSourceTree) {
    EXPECT_EQ(Content::find_directory("", "../share/games/errand", "/src"), "/src/content");
}
