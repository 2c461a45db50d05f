// The rule check of one incoming text, as a message row asks for it on the check's own thread: a
// 4096-character message with links, and the hostile texts that aim at the patterns' repeats. The
// "all hostile" run reports the median and the worst of them in milliseconds.
// QT_ENABLE_REGEXP_JIT=0 measures the interpreter alone.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <vector>

#include "chats/HostileTexts.h"
#include "chats/scam/ScamRules.h"

using namespace orvel::chats;

namespace {

constexpr qsizetype kLength = 4096;

QString fill(const QString& head, const QString& unit) {
    QString s = head;
    while (s.size() + unit.size() <= kLength) s += unit;
    return s;
}

// A long message that fires several rules and carries look-alike, shortened and plain links.
QString longMessage() {
    const QString unit = QString::fromUtf8(
        "Здравствуйте! Это служба безопасности банка. Срочно назовите код из СМС, который сейчас придёт, "
        "и переведите деньги на безопасный счёт: sberbank-secure.ru/pay?id=1, bit.ly/x1, https://sberbаnk.ru, "
        "example.org. ");
    return fill(QString(), unit).left(kLength);
}

// The rule engine's hostile texts, then long runs aimed at the link expression.
std::vector<QString> hostileTexts() {
    std::vector<QString> texts = orvel::test::hostileRuleTexts();
    for (QString text : {QString("a-").repeated(2048), QStringLiteral("https://") + QString("x.").repeated(2044),
                         QString("a.b").repeated(1365) + QLatin1Char('1'),
                         QStringLiteral("a.ru/") + QString("x").repeated(4091), QString("ж.").repeated(2048)})
        texts.push_back(text);
    return texts;
}

const ScamRuleConfig kConfig;
const SenderContext kStranger{false, false, false, true, false};

void BM_WholeCheckOfALongMessage(benchmark::State& state) {
    const QString text = longMessage();
    scamRules();  // the table is compiled once, on first use
    for (auto _ : state) benchmark::DoNotOptimize(checkMessageRules(kConfig, text, kStranger));
}
BENCHMARK(BM_WholeCheckOfALongMessage)->Unit(benchmark::kMillisecond);

void BM_Hostile(benchmark::State& state) {
    const QString text = hostileTexts()[size_t(state.range(0))];
    scamRules();
    for (auto _ : state) benchmark::DoNotOptimize(checkMessageRules(kConfig, text, kStranger));
}
BENCHMARK(BM_Hostile)->DenseRange(0, 28)->Unit(benchmark::kMillisecond);

// Each text's time is its median over the iterations, so a pause of the machine is not taken for a slow
// text; the counters are the median and the worst of those times.
void BM_AllHostileMedianAndWorst(benchmark::State& state) {
    const std::vector<QString> texts = hostileTexts();
    scamRules();
    std::vector<std::vector<double>> ms(texts.size());
    for (auto _ : state) {
        for (size_t i = 0; i < texts.size(); ++i) {
            QElapsedTimer timer;
            timer.start();
            benchmark::DoNotOptimize(checkMessageRules(kConfig, texts[i], kStranger));
            ms[i].push_back(double(timer.nsecsElapsed()) / 1e6);
        }
    }
    std::vector<double> perText;
    for (std::vector<double>& samples : ms) {
        std::sort(samples.begin(), samples.end());
        perText.push_back(samples[samples.size() / 2]);
    }
    std::sort(perText.begin(), perText.end());
    state.counters["median_ms"] = perText[perText.size() / 2];
    state.counters["worst_ms"] = perText.back();
}
BENCHMARK(BM_AllHostileMedianAndWorst)->Unit(benchmark::kMillisecond)->Iterations(9);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
