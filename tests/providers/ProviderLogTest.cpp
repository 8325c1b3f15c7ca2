#include "ProviderTestSupport.h"

#include "providers/ProviderLog.h"

#include <gtest/gtest.h>

using namespace vontel::providers;
using namespace vontel::providers::test;

namespace {

struct AnswerStartCase {
    const char* name;
    QString answer;
    QString logged;  // what follows the prefix, before the ellipsis
};

std::vector<AnswerStartCase> answerStartCases() {
    const QString accented = QStringLiteral("e\u0301");
    // Letters under 19 marks each: 400 of them would make a line of 8,000 units.
    const QString markedLetter = QStringLiteral("e") + QString(19, QChar(0x0301));
    // One letter under more marks than the line may hold.
    const QString oneLongLetter = QStringLiteral("e") + QString(3000, QChar(0x0301));
    // A mark outside the basic plane takes a surrogate pair; the bound falls inside the 800th.
    const QString astralMark = QString::fromUcs4(U"\U0001D167");
    const QString astralMarked = QStringLiteral("e") + astralMark.repeated(1000);
    const QString family = QString::fromUcs4(U"\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466");
    return {
        {"short, whole", QStringLiteral("{\"translations\":[\"Hi\"]}"), QStringLiteral("{\"translations\":[\"Hi\"]}")},
        {"plain letters, cut at 400", QString(1000, u'a'), QString(400, u'a')},
        {"letters with one mark, 400 of them", accented.repeated(500), accented.repeated(400)},
        {"letters under many marks, cut by length as well", markedLetter.repeated(200),
         markedLetter.repeated(1600 / int(markedLetter.size()))},
        {"emoji sequences, whole ones within the length", family.repeated(400),
         family.repeated(1600 / int(family.size()))},
        {"one letter longer than the length, cut between its marks", oneLongLetter, oneLongLetter.left(1600)},
        {"never half of a surrogate pair", astralMarked, astralMarked.left(1599)},
    };
}

} // namespace

// The fragment answer's log line holds its first 400 characters, and no more than 1,600 UTF-16
// units of them, so that letters under many marks cannot make a line of thousands.
TEST(ProviderLog, FragmentAnswerStartIsCutByCharactersAndByLength) {
    for (const AnswerStartCase& c : answerStartCases()) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        ProviderLog::answerStart(QStringLiteral("MiMo translate JSON: "), c.answer, QString());
        const QStringList lines = log.lines();
        ASSERT_EQ(lines.size(), 1);
        EXPECT_EQ(lines[0].size(), c.logged.size() + 22);
        EXPECT_EQ(lines[0], QStringLiteral("MiMo translate JSON: ") + c.logged + QStringLiteral("…"));
    }
}
