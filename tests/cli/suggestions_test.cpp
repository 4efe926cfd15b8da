// SPDX-License-Identifier: MIT
#include "cli/nearestname.h"
#include "clirun.h"

#include <gtest/gtest.h>

using namespace tessarom;

// Checks nearestName against a table of typed words, then the tie rule and the edit counts it can
// be judged by. A sole name begun by the word wins however much is left to type: "dev" is four
// letters short of "devices" and still finds it. "rnedre" is two swaps away from "render" and is
// found too.
TEST(NearestName, OneEditOrTheOneNameBegun)
{
    // "import" and "export" are both here so that "port" lies two insertions from each and gets no
    // hint, while "mport" and "xport" are one insertion from one name and two edits from the
    // other.
    const QStringList commands{QStringLiteral("build"),  QStringLiteral("render"),
                               QStringLiteral("info"),   QStringLiteral("export"),
                               QStringLiteral("import"), QStringLiteral("devices"),
                               QStringLiteral("check")};
    // A single letter or an empty word gives no hint, although names do begin with it: "i" begins
    // both "info" and "import". "in" begins just "info". A correct name comes back as itself.
    struct Case
    {
        const char* given;
        const char* nearest; // "" for no hint
    } const cases[] = {
        {"biuld", "build"},
        {"bild", "build"},
        {"buidl", "build"},
        {"builds", "build"},
        {"rendr", "render"},
        {"rnedre", "render"},
        {"dev", "devices"},
        {"devicse", "devices"},
        {"chekc", "check"},
        {"xyz", ""},
        {"i", ""},
        {"in", "info"},
        {"mport", "import"},
        {"xport", "export"},
        {"port", ""},
        {"build", "build"},
        {"", ""},
    };
    // QString compares null and empty as equal, so a case expecting "" passes whichever of the two
    // nearestName returns.
    for (const Case& c : cases)
        EXPECT_EQ(cli::nearestName(QString::fromLatin1(c.given), commands),
                  QString::fromLatin1(c.nearest))
            << c.given;
    // Two names equally near give no hint.
    EXPECT_EQ(
        cli::nearestName(QStringLiteral("cat"), {QStringLiteral("bat"), QStringLiteral("hat")}),
        QString());
    // A swap of two neighbouring letters counts as one edit. Without that rule this would be 2,
    // and swaps such as "biuld" would rank as far off as two separate mistakes.
    EXPECT_EQ(cli::editDistance(QStringLiteral("ab"), QStringLiteral("ba")), 1);
    // k becomes s, e becomes i, and g is added: three edits.
    EXPECT_EQ(cli::editDistance(QStringLiteral("kitten"), QStringLiteral("sitting")), 3);
    // A null string counts as length zero, so the distance is the three letters to insert.
    EXPECT_EQ(cli::editDistance(QString(), QStringLiteral("abc")), 3);
}

// Every name a beginning is shared by is suggested, before any misspelling; else the one
// nearestName finds.
TEST(NearestName, ASharedBeginningSuggestsEveryName)
{
    // "depfile" is itself the beginning of "depfile-missing", so a word that begins the shorter
    // name begins both.
    const QStringList options{QStringLiteral("depfile"), QStringLiteral("depfile-missing"),
                              QStringLiteral("dump"), QStringLiteral("output")};
    // "depfil" is one edit from "depfile", yet both names are expected because shared beginnings
    // come first. "depflie" begins neither, so the edit distance decides. "d" begins three options
    // but is expected to give nothing.
    struct Case
    {
        const char* given;
        QStringList nearest;
        const char* says;
    } const cases[] = {
        {"dep",
         {QStringLiteral("depfile"), QStringLiteral("depfile-missing")},
         "did you mean '--depfile' or '--depfile-missing'?"},
        {"d", {}, ""},
        {"depfil",
         {QStringLiteral("depfile"), QStringLiteral("depfile-missing")},
         "did you mean '--depfile' or '--depfile-missing'?"},
        {"depflie", {QStringLiteral("depfile")}, "did you mean '--depfile'?"},
        {"depfile-m", {QStringLiteral("depfile-missing")}, "did you mean '--depfile-missing'?"},
        {"out", {QStringLiteral("output")}, "did you mean '--output'?"},
        {"xyz", {}, ""},
    };
    for (const Case& c : cases) {
        // Two checks follow for each case, so the trace names the typed word in the failure of
        // either.
        SCOPED_TRACE(c.given);
        const QStringList nearest = cli::nearestNames(QString::fromLatin1(c.given), options);
        EXPECT_EQ(nearest, c.nearest);
        // An empty list must give an empty text, so a caller can tell from the text that there is
        // no hint.
        EXPECT_EQ(cli::didYouMean(nearest, QStringLiteral("--")), QString::fromLatin1(c.says));
    }
    // "debug" is three edits from "de" but is listed with the two near names, in the order of the
    // list given.
    EXPECT_EQ(cli::nearestNames(QStringLiteral("de"), {QStringLiteral("dev"), QStringLiteral("dex"),
                                                       QStringLiteral("debug")}),
              (QStringList{QStringLiteral("dev"), QStringLiteral("dex"), QStringLiteral("debug")}));
    // Commas separate the names up to the last pair, which is joined by "or".
    EXPECT_EQ(cli::didYouMean({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}),
              QStringLiteral("did you mean 'a', 'b' or 'c'?"));
    // Two names within an edit are no beginning: no hint, as before.
    EXPECT_TRUE(
        cli::nearestNames(QStringLiteral("cat"), {QStringLiteral("bat"), QStringLiteral("hat")})
            .isEmpty());
}

TEST(NearestName, TheCommandLineSuggests)
{
    // Runs the real program. An option placed before the command is reported without the command's
    // name, one after it with that name, as "--ver" and "--dep" show.
    struct Case
    {
        QStringList args;
        // The text ends in a newline where the first line ends, so a case without a hint, such as
        // "--rot", fails if one is added.
        const char* says;
    } const cases[] = {
        {{QStringLiteral("biuld")},
         "tessarom-cli: unknown command 'biuld'; did you mean 'build'?\n"},
        {{QStringLiteral("frobnicate")},
         "tessarom-cli: unknown command 'frobnicate'; see 'tessarom-cli --help'\n"},
        {{QStringLiteral("build"), QStringLiteral("--projcet"), QStringLiteral("x.pa")},
         "tessarom-cli build: unknown option --projcet; did you mean '--project'?\n"},
        {{QStringLiteral("build"), QStringLiteral("--out"), QStringLiteral("x")},
         "tessarom-cli build: unknown option --out; did you mean '--output'?\n"},
        {{QStringLiteral("render"), QStringLiteral("--lcd-typ"), QStringLiteral("3")},
         "tessarom-cli render: unknown option --lcd-typ; did you mean '--lcd-type'?\n"},
        {{QStringLiteral("build"), QStringLiteral("--depfile-mising")},
         "tessarom-cli build: unknown option --depfile-mising; did you mean "
         "'--depfile-missing'?\n"},
        // The help text's descriptions name options of other commands; only the option
        // column counts.
        {{QStringLiteral("build"), QStringLiteral("--dep"), QStringLiteral("x.d")},
         "tessarom-cli build: unknown option --dep; did you mean '--depfile' or "
         "'--depfile-missing'?\n"},
        {{QStringLiteral("--ver"), QStringLiteral("build")},
         "tessarom-cli: unknown option --ver; did you mean '--verbose' or '--version'?\n"},
        {{QStringLiteral("info"), QStringLiteral("--rot")},
         "tessarom-cli info: unknown option --rot\n"},
        {{QStringLiteral("--verbos"), QStringLiteral("build")},
         "tessarom-cli: unknown option --verbos; did you mean '--verbose'?\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        const test::CliRun r = test::runCli(QStringLiteral(TESSAROM_CLI), c.args);
        // A mistyped command or option exits with status 2 and leaves standard output empty, so a
        // script reading the output gets no partial result.
        EXPECT_EQ(r.status, 2);
        EXPECT_TRUE(r.out.isEmpty());
        // Just the start is compared, which lets further lines follow the first.
        EXPECT_TRUE(r.err.startsWith(c.says)) << r.err.toStdString();
    }
}
