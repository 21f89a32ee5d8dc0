/*
 * Exercises IniFile: parsing text with CRLF or LF endings, byte-order marks and optional trailing
 * comments; reading values with fallbacks; and writing keys so that untouched lines survive in
 * place. Saving goes through the atomic writer, and loading a missing file yields an empty one.
 * TempFolder gives each test its own mkdtemp folder.
 */
#include "atomic_write.h"
#include "ini_file.h"
#include "user_error.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace tralvex {
namespace {

namespace fs = std::filesystem;

struct TempFolder {
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "tralvex-files-XXXXXX").string();
        path = mkdtemp(pattern.data());
    }
    ~TempFolder() { fs::remove_all(path); }
    fs::path path;
};

TEST(IniFile, NewKeysAppearInWriteOrderAndOtherLinesSurvive) {
    IniFile ini = IniFile::parse("; kept comment\r\n[main]\r\nOscOnCh=3\r\nForeign=x\r\n\r\n[other]\r\nk=v\r\n");
    ini.writeInteger("main", "LastTs", 2);
    // The existing spelling OscOnCh is kept and only its value changes. New keys go after the
    // section's last key but before its blank line, a new section is appended after an empty line,
    // and CRLF input comes out with LF endings.
    ini.writeInteger("main", "oscOnCh", 1); // keys match regardless of case
    ini.write("main", "Added", "yes");
    ini.write("new", "a", "1");
    EXPECT_EQ(ini.text(),
              "; kept comment\n[main]\nOscOnCh=1\nForeign=x\nLastTs=2\nAdded=yes\n\n[other]\nk=v\n\n[new]\na=1\n");

    IniFile fresh;
    for (const char* key : {"b", "a", "c"})
        fresh.write("main", key, key);
    // A fresh file lists its keys in the order written, not sorted.
    EXPECT_EQ(fresh.text(), "[main]\nb=b\na=a\nc=c\n");
}

TEST(IniFile, ReadingWithFallbacks) {
    // The leading byte-order mark is dropped and section names match regardless of case. Values
    // are trimmed, so " 42 " reads as 42, while "4x" and an empty value fall back.
    IniFile ini = IniFile::parse("\xEF\xBB\xBF[Main]\nn = 42 \nbad=4x\nempty=\nflag=1\nname=Канал А\n");
    EXPECT_EQ(ini.readInteger("main", "n", -1), 42);
    EXPECT_EQ(ini.readInteger("main", "bad", -1), -1);
    EXPECT_EQ(ini.readInteger("main", "empty", -1), -1);
    EXPECT_EQ(ini.readInteger("main", "missing", 7), 7);
    EXPECT_TRUE(ini.readBool("main", "flag", false));
    EXPECT_EQ(ini.readString("main", "name", ""), "Канал А");
    EXPECT_FALSE(ini.value("other", "n").has_value());
    EXPECT_TRUE(ini.hasSection("MAIN"));

    // Written back without its byte-order marks, a file reads as it did (also with two of them).
    for (const char* text : {"\xEF\xBB\xBFk=1\n", "\xEF\xBB\xBF\xEF\xBB\xBFk=1\n"}) {
        const IniFile read = IniFile::parse(text);
        // Reparsing text() must give the same entries, so no mark survives into the written text.
        EXPECT_EQ(read.entries(""), IniFile::parse(read.text()).entries("")) << text;
        EXPECT_EQ(read.readInteger("", "k", 0), 1) << text;
    }
}

TEST(IniFile, TrailingCommentsOnlyWhereAsked) {
    const std::string text = "# head\n[a] ; first\nk = 1 ; one\nfolder=/home/u/C# ;x\n; [b]\nname=A;B #C\n[c]\n";
    const IniFile hand = IniFile::parse(text, IniComments::Trailing);
    // With IniComments::Trailing, text after whitespace and a ; or # is cut. A line starting with
    // ; is a comment, so section b never appears, and a ; or # with no space before it stays in
    // the value.
    EXPECT_EQ(hand.sections(), (std::vector<std::string>{"a", "c"}));
    using Entries = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(hand.entries("A"), (Entries{{"k", "1"}, {"folder", "/home/u/C#"}, {"name", "A;B"}}));
    // The application's own files keep such characters in their values.
    const IniFile own = IniFile::parse("[a]\nfolder=/home/u/C# ;x\nname=A;B #C\n");
    EXPECT_EQ(own.readString("a", "folder", ""), "/home/u/C# ;x");
    EXPECT_EQ(own.readString("a", "name", ""), "A;B #C");
}

TEST(IniFile, SaveIsAtomicAndLoadRoundTrips) {
    TempFolder dir;
    fs::path file = dir.path / "tralvex.ini";
    EXPECT_EQ(IniFile::load(file).text(), ""); // no file yet: empty
    IniFile ini;
    ini.writeInteger("main", "LastTs", 3);
    ini.save(file);
    ini.writeInteger("main", "LastTs", 4);
    ini.save(file);
    // The second save replaces the first, so the reload sees 4.
    EXPECT_EQ(IniFile::load(file).readInteger("main", "LastTs", 0), 4);
    // Nothing but the file itself is left in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 1);

    EXPECT_THROW(WriteFileAtomically(dir.path / "missing-folder" / "x.ini", "x"), UserError);
}

} // namespace
} // namespace tralvex
