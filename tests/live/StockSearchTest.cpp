/*
 * Checks stock lookup by code or name. findStocks ranks matches in groups: exact code, codes
 * starting with the query, names starting with it, then names holding it. Within each group
 * matches are ordered by code, each stock appears once, and the result is cut to a bound. Names
 * match by whole syllables, by Latin letters, digits and signs as written, or by Hangul initial
 * consonants standing for syllables. DayIndex builds the stock list from a folder's minute files,
 * and the vantorel-cli find command prints the same offers as tab-separated lines or JSON, at most
 * 20.
 */
#include "live/StockSearch.h"
#include "live/DayIndex.h"
#include "support/EventLoop.h"
#include "support/Snapshots.h"
#include "support/ToolProcess.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

namespace vantorel {

// Lets gtest print a StockEntry as its code and name when an expectation on entries fails.
void PrintTo(const StockEntry& stock, std::ostream* os) {
    *os << (stock.code + QLatin1Char(' ') + stock.name).toStdString();
}

namespace {

// A market's worth of names: Latin letters, digits, preferred shares (우), and
// every doubled initial.
const QList<StockEntry> kStocks = {
    {QStringLiteral("005930"), QStringLiteral("삼성전자")},
    {QStringLiteral("005935"), QStringLiteral("삼성전자우")},
    {QStringLiteral("005380"), QStringLiteral("현대차")},
    {QStringLiteral("005385"), QStringLiteral("현대차우")},
    {QStringLiteral("000660"), QStringLiteral("SK하이닉스")},
    {QStringLiteral("035420"), QStringLiteral("NAVER")},
    {QStringLiteral("069500"), QStringLiteral("KODEX 200")},
    {QStringLiteral("122630"), QStringLiteral("KODEX 레버리지")},
    {QStringLiteral("028260"), QStringLiteral("삼성물산")},
    {QStringLiteral("207940"), QStringLiteral("삼성바이오로직스")},
    {QStringLiteral("009150"), QStringLiteral("삼성전기")},
    {QStringLiteral("000080"), QStringLiteral("하이트진로")},
    {QStringLiteral("024110"), QStringLiteral("기업은행")},
    {QStringLiteral("900001"), QStringLiteral("까뮤이앤씨")},
    {QStringLiteral("900002"), QStringLiteral("뚜레쥬르")},
    {QStringLiteral("900003"), QStringLiteral("빼빼로")},
    {QStringLiteral("900004"), QStringLiteral("쌍용C&E")},
    {QStringLiteral("900005"), QStringLiteral("쪼코")},
    {QStringLiteral("900006"), QStringLiteral("힘찬")},
    {QStringLiteral("900007"), QStringLiteral("퀀텀")},
    {QStringLiteral("900008"), QStringLiteral("3S")},
    {QStringLiteral("900009"), QStringLiteral("전자랜드")},
};

// Reduces offers to their codes, so cases compare ordered code lists.
QStringList codes(const QList<StockEntry>& offers) {
    QStringList list;
    for (const StockEntry& offer : offers)
        list << offer.code;
    return list;
}

// Each case runs findStocks over kStocks with a bound of 50, above kStocks's 22 entries, so no
// case is cut by the bound.
TEST(StockSearchTest, OffersInGroupsByCodeEachStockOnce) {
    struct Case {
        const char* what;
        QString query;
        QStringList offered;
    };
    // For 전자, 전자랜드 starts with it, so 900009 leads although its code is highest. 삼성전자 and 삼성전자우
    // hold it inside and follow in code order. For ㅅㅅㅈㅈㅇ, each initial stands for one syllable of
    // 삼성전자우, so only that name matches.
    const Case cases[] = {
        {"empty query", {}, {}},
        {"no match", QStringLiteral("카카오"), {}},
        {"a digit no code or name holds", QStringLiteral("7777"), {}},
        // The exact code first, then the codes it starts, by code.
        {"exact code", QStringLiteral("005930"), {QStringLiteral("005930")}},
        {"code prefix", QStringLiteral("0053"), {QStringLiteral("005380"), QStringLiteral("005385")}},
        {"codes that start with it, by code",
         QStringLiteral("90000"),
         {QStringLiteral("900001"), QStringLiteral("900002"), QStringLiteral("900003"),
          QStringLiteral("900004"), QStringLiteral("900005"), QStringLiteral("900006"),
          QStringLiteral("900007"), QStringLiteral("900008"), QStringLiteral("900009")}},
        // Name start before inside, by code within each; 전자랜드 starts with
        // 전자, the others hold it later.
        {"name start, then inside",
         QStringLiteral("전자"),
         {QStringLiteral("900009"), QStringLiteral("005930"), QStringLiteral("005935")}},
        {"whole syllables",
         QStringLiteral("삼성"),
         {QStringLiteral("005930"), QStringLiteral("005935"), QStringLiteral("009150"),
          QStringLiteral("028260"), QStringLiteral("207940")}},
        {"inside only",
         QStringLiteral("성전"),
         {QStringLiteral("005930"), QStringLiteral("005935"), QStringLiteral("009150")}},
        {"preferred shares by their suffix",
         QStringLiteral("우"),
         {QStringLiteral("005385"), QStringLiteral("005935")}},
        {"a suffix that is one stock's", QStringLiteral("차우"), {QStringLiteral("005385")}},
        // Initials of every syllable, and mixed with whole ones.
        {"initials", QStringLiteral("ㅅㅅㅈㅈ"), {QStringLiteral("005930"), QStringLiteral("005935")}},
        {"initials and the suffix", QStringLiteral("ㅅㅅㅈㅈㅇ"), {QStringLiteral("005935")}},
        {"a syllable then an initial",
         QStringLiteral("삼ㅅ"),
         {QStringLiteral("005930"), QStringLiteral("005935"), QStringLiteral("009150"),
          QStringLiteral("028260"), QStringLiteral("207940")}},
        {"an initial then a syllable", QStringLiteral("ㅅ성ㅈㄱ"), {QStringLiteral("009150")}},
        {"initials inside", QStringLiteral("ㅇㅇㅎ"), {QStringLiteral("024110")}},
        {"ㄲ", QStringLiteral("ㄲㅁ"), {QStringLiteral("900001")}},
        {"ㄸ", QStringLiteral("ㄸㄹ"), {QStringLiteral("900002")}},
        {"ㅃ", QStringLiteral("ㅃㅃㄹ"), {QStringLiteral("900003")}},
        {"ㅆ", QStringLiteral("ㅆㅇ"), {QStringLiteral("900004")}},
        {"ㅉ", QStringLiteral("ㅉㅋ"), {QStringLiteral("900005")}},
        {"ㅎ with a final consonant", QStringLiteral("ㅎㅊ"), {QStringLiteral("900006")}},
        {"ㅋ", QStringLiteral("ㅋㅌ"), {QStringLiteral("900007")}},
        // A doubled initial is not its single one, nor the other way round.
        {"ㅅ is not ㅆ", QStringLiteral("ㅅㅇC"), {}},
        {"ㄱ is not ㄲ", QStringLiteral("ㄱㅁ"), {}},
        // An initial stands only for a syllable, a syllable only for itself.
        {"an initial is no Latin letter", QStringLiteral("ㅅK"), {}},
        {"a syllable is not its initial", QStringLiteral("사"), {}},
        // Latin letters and digits in names, as they are written.
        {"Latin letters and Hangul", QStringLiteral("SKㅎ"), {QStringLiteral("000660")}},
        {"Latin letters", QStringLiteral("KODEX"), {QStringLiteral("069500"), QStringLiteral("122630")}},
        {"Latin letters match only themselves", QStringLiteral("kodex"), {}},
        {"a space and digits", QStringLiteral("X 2"), {QStringLiteral("069500")}},
        {"a digit inside a name and at its start", QStringLiteral("3S"), {QStringLiteral("900008")}},
        {"a sign", QStringLiteral("C&"), {QStringLiteral("900004")}},
        // A query longer than any name.
        {"longer than the name", QStringLiteral("현대차우선주"), {}},
        // A code that starts with the query comes before a name that starts with it.
        {"code prefix before name",
         QStringLiteral("2"),
         {QStringLiteral("207940"), QStringLiteral("069500")}},
    };
    // The case's label goes into the failure message, since every case shares one loop.
    for (const Case& c : cases)
        EXPECT_EQ(codes(findStocks(c.query, kStocks, 50)), c.offered) << c.what;
}

// Query 11 hits several stocks in more than one group; each must appear only in its first group.
TEST(StockSearchTest, AStockMatchingTwiceIsOfferedOnceInItsFirstGroup) {
    const QList<StockEntry> stocks = {
        {QStringLiteral("333333"), QStringLiteral("가11")},      // name holds it later
        {QStringLiteral("110000"), QStringLiteral("11전자")},    // code prefix and name start
        {QStringLiteral("220000"), QStringLiteral("11우")},      // name start
        {QStringLiteral("11"), QStringLiteral("11")},            // exact code and name
        {QStringLiteral("110000"), QStringLiteral("다른 이름")}, // the same code again
    };
    // 11 is the exact code. 110000 starts with the query and so does its name, so it stays in the
    // code-prefix group. 220000 only has a name starting with 11, and 333333 holds 11 later in its
    // name. The second 110000 entry is dropped.
    const QList<StockEntry> offers = findStocks(QStringLiteral("11"), stocks, 50);
    EXPECT_EQ(codes(offers), (QStringList{QStringLiteral("11"), QStringLiteral("110000"),
                                          QStringLiteral("220000"), QStringLiteral("333333")}));
    // The first entry with code 110000 wins, so the offer keeps the name 11전자.
    EXPECT_EQ(offers[1].name, QStringLiteral("11전자"));
}

TEST(StockSearchTest, OffersAtMostTheBoundKeepingTheFirstGroups) {
    QList<StockEntry> stocks;
    // Multiplying by 7 modulo 2500 visits each remainder once, because 7 and 2500 share no factor.
    // Codes 100000 to 102499 therefore each appear once, out of order; for example, i = 1 gives
    // 100007.
    for (int i = 0; i < 2500; ++i)
        stocks.append({QStringLiteral("%1").arg(i * 7 % 2500 + 100000), QStringLiteral("종목%1").arg(i)});
    // A name starting with 10 belongs to a later group than the code prefixes, so the bound of 20
    // leaves it out.
    stocks.append({QStringLiteral("999999"), QStringLiteral("10종목")});
    // The code prefix "10" matches 2,500 codes; the bound keeps the lowest.
    const QList<StockEntry> offers = findStocks(QStringLiteral("10"), stocks, 20);
    ASSERT_EQ(offers.size(), 20);
    // The 20 kept are the lowest codes, so the group is ordered before it is cut.
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(offers[i].code, QString::number(100000 + i));
    // A bound of zero offers nothing.
    EXPECT_TRUE(findStocks(QStringLiteral("10"), stocks, 0).isEmpty());
    // ㅈㅁ matches every 종목 name by its initials, and only 3 of them come back.
    EXPECT_EQ(findStocks(QStringLiteral("ㅈㅁ"), stocks, 3).size(), 3);
}

// The day index names each stock by the first line of its code, in the first
// file (by name) that has it, however the files are read.
TEST(StockSearchTest, TheDayIndexListsTheStocksOfItsFiles) {
    QTemporaryDir dir;
    const auto put = [&](const QString& name, const QList<QByteArray>& lines) {
        QFile f(QDir(dir.path()).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(test::snapshotFile(lines));
    };
    // This S file sorts after the B file by name, so its other name for 005930 loses to the B
    // file's first line.
    put(QStringLiteral("S20250701_0901.dat"), {"090100,005930,다른 이름,1", "090100,000660,SK하이닉스,3"});
    // Only the first line for 005930 names it; the two-field line adds no stock.
    put(QStringLiteral("B20250701_0900.dat"),
        {"090000,005930,삼성전자,2", "090000,005930,둘째 줄,5", "090000,035420,NAVER,1", "short,line"});
    // An empty file adds nothing and does not stop the index from reading the others.
    QFile empty(QDir(dir.path()).filePath(QStringLiteral("B20250701_0902.dat")));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    DayIndex index(dir.path());
    // The index lists nothing until it is asked to read its files.
    EXPECT_TRUE(index.stocks().isEmpty());
    index.updateAll();
    // waitForIdle is called before stocks() is read, so the checks see the finished read.
    index.waitForIdle();
    const QList<StockEntry> expected = {{QStringLiteral("000660"), QStringLiteral("SK하이닉스")},
                                        {QStringLiteral("005930"), QStringLiteral("삼성전자")},
                                        {QStringLiteral("035420"), QStringLiteral("NAVER")}};
    // The list comes out in code order here, each code once.
    EXPECT_EQ(index.stocks(), expected);
    // A later minute's new stock joins the list.
    put(QStringLiteral("B20250701_0903.dat"), {"090300,068270,셀트리온,1"});
    // update reads one named file and adds only the stock the list lacks.
    index.update(QStringLiteral("B20250701_0903.dat"));
    index.waitForIdle();
    EXPECT_EQ(index.stocks().size(), 4);
    // 068270 sorts after the three earlier codes, so it is fourth.
    EXPECT_EQ(index.stocks()[3], (StockEntry{QStringLiteral("068270"), QStringLiteral("셀트리온")}));
}

// vantorel-cli find: the same offers from a folder's files, at most 20.
TEST(StockSearchTest, TheCliPrintsTheOffersOfAFolder) {
    QTemporaryDir dir;
    // 005930 appears twice, and only its first line's name is printed. The quoted SK name keeps
    // its quote marks.
    QList<QByteArray> lines = {"090000,005935,삼성전자우,1", "090000,005930,삼성전자,2",
                               "090000,005930,딴이름,3", "090000,009150,삼성전기,1",
                               "090000,000660,\"SK\"하이닉스,1"};
    // Thirty names under codes 300000 to 300029, all matching ㅈㅁ: more than the command's cap of
    // 20.
    for (int i = 0; i < 30; ++i)
        lines << "090000," + QByteArray::number(300000 + i) + ",종목" + QByteArray::number(i) + ",1";
    QFile f(QDir(dir.path()).filePath(QStringLiteral("B20250701_0900.dat")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(test::snapshotFile(lines));
    f.close();
    // Every run names the find command and the data folder, then appends the test's arguments.
    const auto find = [&](const QStringList& arguments) {
        return test::runTool(QStringLiteral("vantorel-cli"),
                             QStringList{QStringLiteral("find"), QStringLiteral("--data"), dir.path()} +
                                 arguments);
    };

    test::ToolRun run = find({QStringLiteral("--json"), QStringLiteral("ㅅㅅㅈ")});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    // --json prints one object whose offers array holds code and name pairs in ranked order,
    // followed by a newline.
    EXPECT_EQ(run.out,
              QByteArray(R"({"offers":[{"code":"005930","name":"삼성전자"},)"
                         R"({"code":"005935","name":"삼성전자우"},{"code":"009150","name":"삼성전기"}]})"
                         "\n"));
    run = find({QStringLiteral("SK")});
    EXPECT_EQ(run.exitCode, 0);
    // Without --json each offer is one line: the code, a tab, and the name as written, quote marks
    // included.
    EXPECT_EQ(run.out, QByteArray("000660\t\"SK\"하이닉스\n"));
    // The option may also follow the query.
    run = find({QStringLiteral("ㅈㅁ"), QStringLiteral("--json")});
    EXPECT_EQ(QJsonDocument::fromJson(run.out)[QStringLiteral("offers")].toArray().size(), 20);
    // The 20th offer is 300019, because the cap keeps the first 20 in code order.
    EXPECT_EQ(
        QJsonDocument::fromJson(run.out)[QStringLiteral("offers")][19][QStringLiteral("code")].toString(),
        QStringLiteral("300019"));
    run = find({QStringLiteral("--json"), QStringLiteral("카카오")});
    EXPECT_EQ(run.exitCode, 0);
    // A query with no match still exits with 0 and prints an empty offers array.
    EXPECT_EQ(run.out, QByteArray("{\"offers\":[]}\n"));

    run = find({});
    // Without a query the command exits with 1 and gives the reason on standard error.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains("wants one QUERY")) << run.err.toStdString();
    run = test::runTool(QStringLiteral("vantorel-cli"),
                        {QStringLiteral("find"), QStringLiteral("--data"),
                         dir.path() + QStringLiteral("/none"), QStringLiteral("삼")});
    // A data folder that does not exist also makes the command exit with 1.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains("--data wants a folder that exists")) << run.err.toStdString();
}

} // namespace
} // namespace vantorel
