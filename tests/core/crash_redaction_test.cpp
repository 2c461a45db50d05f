#include <QStringList>
#include <gtest/gtest.h>

#include "support/QtPrinters.h"

#include "core/crash/Redaction.h"
#include "support/CpuTimer.h"

using namespace orvel;

namespace {

TEST(CrashRedaction, RulesTable) {
    struct Case {
        const char16_t* in;
        const char16_t* out;
    };
    const Case cases[] = {
        // e-mail addresses, also next to each other and with digits that rule 6 must not see
        {u"mail ivan.petrov+test@mail-box.example.ru now", u"mail <почта> now"},
        {u"a@b.c+d@e.f", u"<почта><почта>"},
        {u"user1234567@host.org", u"<почта>"},
        // Russian phone numbers, with ordinary, no-break and narrow no-break spaces
        {u"call +7 (912) 345-67-89 today", u"call <телефон> today"},
        {u"call +7\u00A0912\u00A0345\u00A067\u00A089", u"call <телефон>"},
        {u"call +7\u202F912\u202F345\u202F67\u202F89", u"call <телефон>"},
        {u"8-912-345-67-89", u"<телефон>"},
        {u"89123456789", u"<телефон>"},
        {u"id 189123456789x", u"id 189123456789x"},
        // bearer tokens keep the text before them
        {u"header Bearer abc.def-ghi rest", u"header Bearer <скрыто> rest"},
        {u"bearer\u00A0xyz", u"Bearer <скрыто>"},
        // long tokens, including dotted three-part ones
        {u"tok abcdefghijklmnopqrstuvwx end", u"tok <токен> end"},
        {u"jwt eyJhbGciOiJIUzI1NiIsInR5cCI6.eyJzdWIiOiIx.SflKxwRJSMeKKF2QT4", u"jwt <токен>"},
        {u"short abcdefghijklmnopqrstuvw", u"short abcdefghijklmnopqrstuvw"},
        // web address queries and fragments: the path stays, the query and the fragment go
        {u"GET https://api.example.org/v1/items?id=5&k=abc#frag end",
         u"GET https://api.example.org/v1/items?<скрыто>#<скрыто> end"},
        {u"back https://h/cb#access_token=q1 x", u"back https://h/cb#<скрыто> x"},
        {u"at http://h/p?a=1?b=2 x", u"at http://h/p?<скрыто> x"},
        {u"xhttps://h/p?q", u"xhttps://h/p?<скрыто>"},
        {u"https://h/p#a?b", u"https://h/p#<скрыто>"},
        {u"plain#tag", u"plain#tag"},
        // named secrets however short, and shorter tokens of letters and digits
        {u"login token=ab12 ok", u"login token=<скрыто> ok"},
        {u"otp: 4711, next", u"otp=<скрыто>, next"},
        {u"id k3J9sLm2Qx8vT1pZ end", u"id <токен> end"},
        {u"word abcdefghijklmnop end", u"word abcdefghijklmnop end"},
        {u"what? https://h/p?q\u00A0tail", u"what? https://h/p?<скрыто>\u00A0tail"},
        {u"plain?query", u"plain?query"},
        // numbers of six or more digits
        {u"code 123456 and 12345", u"code <число> and 12345"},
        {u"order12345678", u"order12345678"},
        // order: rules 1 and 2 run before rule 6
        {u"ivan123456@mail.ru or +7 912 345 67 89", u"<почта> or <телефон>"},
        {u"", u""},
    };
    for (const Case& c : cases) {
        const QString in = QString::fromUtf16(c.in);
        SCOPED_TRACE(in.toStdString());
        EXPECT_EQ(redactLogText(in), QString::fromUtf16(c.out));
    }
}

TEST(CrashRedaction, CutKeepsLimitAndNeverSplitsAPair) {
    const QString exact(300, QLatin1Char('a'));
    EXPECT_EQ(cutText(exact, 300), exact);
    const QString longer(301, QLatin1Char('a'));
    const QString cut = cutText(longer, 300);
    EXPECT_EQ(cut.size(), 301);
    EXPECT_EQ(cut, QString(300, QLatin1Char('a')) + QChar(0x2026));
    // An emoji across the limit is dropped whole rather than halved.
    const QString emoji = QString(299, QLatin1Char('a')) + QString::fromUtf16(u"\U0001F600") + QLatin1String("b");
    const QString cutEmoji = cutText(emoji, 300);
    EXPECT_EQ(cutEmoji, QString(299, QLatin1Char('a')) + QChar(0x2026));
    const QString emojiInside = QString(298, QLatin1Char('a')) + QString::fromUtf16(u"\U0001F600") + QLatin1String("b");
    EXPECT_EQ(cutText(emojiInside, 300), QString(298, QLatin1Char('a')) + QString::fromUtf16(u"\U0001F600\u2026"));
}

TEST(CrashRedaction, StackKeepsFirst25NonBlankLinesAndShortensPaths) {
    QStringList lines;
    for (int i = 0; i < 40; ++i) {
        lines << QStringLiteral("#%1 file:///home/dev/app/lib/src/f%1.cpp:%1").arg(i);
        if (i % 3 == 0) lines << QStringLiteral("   ") << QString() << QStringLiteral("\u00A0");
    }
    const QStringList out = cleanStack(lines.join('\n')).split('\n');
    ASSERT_EQ(out.size(), 25);
    EXPECT_EQ(out.first(), QStringLiteral("#0 lib/src/f0.cpp:0"));
    EXPECT_EQ(out.last(), QStringLiteral("#24 lib/src/f24.cpp:24"));
    EXPECT_EQ(cleanStack(QStringLiteral("at file:///opt/x/packages/p/lib/a.dart 3")),
              QStringLiteral("at lib/a.dart 3"));
    EXPECT_EQ(cleanStack(std::nullopt), QString());
    EXPECT_EQ(cleanStack(QStringLiteral("\n \n")), QString());
}

TEST(CrashRedaction, AdversarialInputOf100KBFinishesQuickly) {
    const int n = 100 * 1024;
    const auto repeat = [n](const QString& unit) {
        QString s;
        while (s.size() < n) s += unit;
        return s;
    };
    struct Case {
        const char* name;
        QString text;
    };
    const Case cases[] = {
        {"word run before an at sign", QString(n, QLatin1Char('a')) + QLatin1String("@!")},
        {"many at signs", repeat(QStringLiteral("a.a@a"))},
        {"addresses without query", repeat(QStringLiteral("http://")) + QLatin1String(" ?")},
        {"hyphen tokens", repeat(QStringLiteral("a-")) + QLatin1String("-")},
        {"dotted token tails", QLatin1String("a") + repeat(QStringLiteral("-")) + QLatin1String(".-.-")},
        {"phone prefixes", repeat(QStringLiteral("+7 (")) + QLatin1String("1")},
        {"bearer words", repeat(QStringLiteral("Bearer "))},
        {"digits", repeat(QStringLiteral("1234512345 "))},
        {"no-break spaces", repeat(QString::fromUtf16(u"8\u00A0"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        orvel::test::ThreadCpuTimer timer;
        // A pattern that gave up on the long part (match limit) would leave the address after it.
        const QString out = redactLogText(c.text + QStringLiteral(" mail x@y.zz"));
        EXPECT_LT(timer.elapsed(), orvel::test::cpuBudget(250));
        EXPECT_TRUE(out.endsWith(QStringLiteral(" <почта>"))) << out.right(40).toStdString();
    }
    // The patterns did not give up on the long input: the address is still found.
    EXPECT_EQ(redactLogText(QString(n, QLatin1Char('a')) + QLatin1String("@b.c")), QStringLiteral("<почта>"));
}

}  // namespace
