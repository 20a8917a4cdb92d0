/*
 * Checks, with tables of literal cases, the rules a file dialog applies to filters and typed
 * names. A filter string is split into descriptions and masks, a mask then decides which names
 * match and which extension a typed name gets, and the last test runs these steps together as the
 * decision taken at OK. The functions take plain strings, and the existence check is passed in as
 * a callable, so neither a window nor a disk is needed.
 */
#include "shell/DialogRules.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace DialogRules;

namespace {

TEST(DialogRules, FilterListsAndCaseFreeMasks)
{
    // Descriptions and masks alternate between the bars, so six pieces give three entries. The
    // semicolon list of the second mask stays one string here.
    const QList<FilterEntry> f = ParseFilter("RQ files (*.RQ)|*.rq|Tables|*.csv;*.txt|All files (*.*)|*.*");
    ASSERT_EQ(f.size(), 3);
    EXPECT_EQ(f[0].description, "RQ files (*.RQ)");
    EXPECT_EQ(f[0].mask, "*.rq");
    EXPECT_EQ(f[1].mask, "*.csv;*.txt");
    EXPECT_EQ(f[2].mask, "*.*");

    struct Case {
        const char* name;
        const char* mask;
        bool match;
    } cases[] = {
        {"a.rq", "*.RQ", true},    {"A.RQ", "*.rq", true},   {"a.rqx", "*.rq", false},
        {"b.txt", "*.csv;*.txt", true}, {"b.TXT", "*.csv; *.txt", true}, {"b.doc", "*.csv;*.txt", false},
        {"noext", "*.*", true},    {"x.y", "*.*", true},     {"001.ini", "???.ini", true},
        {"0001.ini", "???.ini", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchesMask(c.name, c.mask), c.match) << c.name << " " << c.mask;
}

TEST(DialogRules, TheFilterForcesItsExtensionUnlessTheNameMatches)
{
    struct Case {
        const char* path;
        const char* mask;
        const char* expected;
    } cases[] = {
        {"/d/data.txt", "*.rq", "/d/data.rq"},
        {"/d/data", "*.rq", "/d/data.rq"},
        {"/d/data.RQ", "*.rq", "/d/data.RQ"},          // already matches: opened as it is
        {"/d/data.txt", "*.*", "/d/data.txt"},         // a wildcard forces nothing
        {"/d/data", "*.*", "/d/data"},
        {"/d/data.doc", "*.csv;*.txt", "/d/data.csv"}, // the first pattern's extension
        {"/d/data.txt", "*.csv;*.txt", "/d/data.txt"},
        {"/d.dir/data", "*.rq", "/d.dir/data.rq"},     // only the name's extension
        {"/d/a.rq;b.rq;c.rq", "*.rq", "/d/a.rq;b.rq;c.rq"},
        {"/d/.hidden", "*.rq", "/d/.hidden.rq"},            // a leading dot is no extension
        {"/d/.hidden.txt", "*.rq", "/d/.hidden.rq"},
        {"/d/a.rq.bak", "*.rq", "/d/a.rq.bak"},             // it has the mask's extension already
        {"/d/a.RQ.bak", "*.rq", "/d/a.RQ.bak"},
        {"/d/a.rqx.bak", "*.rq", "/d/a.rqx.rq"},            // ".rqx" is another extension
        {"/d/b.txt.old", "*.csv;*.txt", "/d/b.txt.old"},    // any pattern's extension counts
        {"/d/data.", "*.rq", "/d/data.rq"},
    };
    // Only the last extension is replaced: "a.rqx.bak" becomes "a.rqx.rq". A bare trailing dot
    // counts as an empty extension, so "data." gives "data.rq" and not "data..rq".
    for (const Case& c : cases)
        EXPECT_EQ(ApplyMaskExtension(c.path, c.mask), c.expected) << c.path << " " << c.mask;
}

TEST(DialogRules, TypingTheMaskBringsBackThePreviousName)
{
    // Text equal to the current mask is no name, so both the file name and the box return to the
    // old one.
    NameSync s = SyncName("*.rq", "*.rq", "old.rq");
    EXPECT_EQ(s.fileName, "old.rq");
    EXPECT_EQ(s.boxText, "old.rq");
    s = SyncName("new", "*.rq", "old.rq");
    EXPECT_EQ(s.fileName, "new");
    EXPECT_EQ(s.boxText, "new");
    EXPECT_EQ(JoinSelection({"a", "b", "c"}), "a;b;c");
}

TEST(DialogRules, WhatOkDoes)
{
    // Stands for the disk. It holds full paths, so a case passes only if the folder is joined and
    // the extension forced before the lookup: "exists.txt" is found as "/w/exists.rq".
    const QSet<QString> files{"/w/exists.rq", "/w/other.txt"};
    const auto exists = [&](const QString& p) { return files.contains(p); };
    // With three names selected the joined string is accepted although no such file exists; with 0
    // or 1 a missing file gives NotFound.
    struct Case {
        const char* name;
        const char* mask;
        bool save;
        int selected;
        OkAction action;
        const char* fileName;
        const char* directory;
    } cases[] = {
        {"exists.rq", "*.rq", false, 1, OkAction::Accept, "/w/exists.rq", "/w"},
        {"exists.txt", "*.rq", false, 0, OkAction::Accept, "/w/exists.rq", "/w"}, // extension forced
        {"missing.rq", "*.rq", false, 0, OkAction::NotFound, "/w/missing.rq", "/w"},
        {"missing.rq", "*.rq", false, 1, OkAction::NotFound, "/w/missing.rq", "/w"},
        {"a.rq;b.rq;c.rq", "*.rq", false, 3, OkAction::Accept, "/w/a.rq;b.rq;c.rq", "/w"}, // multi-selection
        {"exists.rq", "*.rq", true, 0, OkAction::ConfirmOverwrite, "/w/exists.rq", "/w"},
        {"new", "*.rq", true, 0, OkAction::Accept, "/w/new.rq", "/w"},
        {"other.txt", "*.*", true, 0, OkAction::ConfirmOverwrite, "/w/other.txt", "/w"},
        {"other.txt", "*.*", false, 0, OkAction::Accept, "/w/other.txt", "/w"},
        {"/w/exists.rq", "*.rq", false, 0, OkAction::Accept, "/w/exists.rq", "/w"}, // a typed full path
        {"", "*.rq", true, 0, OkAction::EmptyName, "", "/w"},
        {"  ", "*.rq", false, 0, OkAction::EmptyName, "", "/w"},
    };
    for (const Case& c : cases) {
        // The folder goes in with its trailing slash and must come back as "/w", also when the
        // name is empty.
        const OkDecision d = DecideOk("/w/", c.name, c.mask, c.save, c.selected, exists);
        EXPECT_EQ(d.action, c.action) << c.name << " save=" << c.save;
        EXPECT_EQ(d.fileName, c.fileName) << c.name;
        EXPECT_EQ(d.directory, c.directory) << c.name;
    }
}

} // namespace
