// Opening a chat: from the chat's messages (as the stream delivers them, oldest first) to the first
// frame of the message list in a real window, for chats of growing length, and for a chat whose
// newest message is a peer's text of 2 or 20 MiB as it was read from its packet. The counters show
// how many rows the view built and how much the process grew, which stay flat as the chat grows.
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlPropertyMap>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

#include "WindowBenchMain.h"
#include "chats/conversation/MessageListModel.h"
#include "chats/payload/MessagePayload.h"
#include "design/DesignQmlTypes.h"

void qml_register_types_Orvel_Chats();
void qml_register_types_Orvel_Core();

using namespace orvel;

namespace {

std::shared_ptr<const std::vector<data::ChatMessage>> chatOf(int count) {
    auto list = std::make_shared<std::vector<data::ChatMessage>>();
    list->reserve(size_t(count));
    const qint64 start = QDateTime(QDate(2025, 1, 1), QTime(9, 0)).toMSecsSinceEpoch();
    for (int i = 0; i < count; ++i) {
        data::ChatMessage m;
        m.id = QStringLiteral("m%1").arg(i);
        m.chatId = QStringLiteral("g1");
        m.authorId = i % 3 == 0 ? QStringLiteral("me") : QStringLiteral("u%1").arg(i % 7);
        m.body = QStringLiteral("Сообщение номер %1, немного текста для строки").arg(i);
        m.sentAt = data::DbDateTime::fromMillis(start + qint64(i) * 97'000, false);
        m.status = data::MessageStatus::read;
        list->push_back(std::move(m));
    }
    return list;
}

// Resident memory of the process in KiB (Linux), 0 where unknown.
qint64 residentKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toLongLong();
    return 0;
}

int countRows(QQuickItem* item) {
    int n = item->objectName().startsWith(QLatin1String("row-")) ? 1 : 0;
    for (QQuickItem* child : item->childItems()) n += countRows(child);
    return n;
}

// The message list; false (the state says why) when it does not load.
bool loadList(QQmlComponent& component, benchmark::State& state) {
    component.setData("import Orvel.Chats\nChatMessageList {}\n", QUrl(QStringLiteral("qrc:/bench/List.qml")));
    if (component.isReady()) return true;
    state.SkipWithError(component.errorString().toStdString().c_str());
    return false;
}

// The first frame of the message list over `messages`, in seconds; `rows` and `grownKiB` as counted.
double openFirstFrame(QQmlEngine& engine, QQmlComponent& component,
                      const std::shared_ptr<const std::vector<data::ChatMessage>>& messages, double& rows,
                      qint64& grownKiB) {
    const qint64 before = residentKiB();
    QQuickWindow window;
    window.resize(420, 900);
    chats::MessageListModel model;
    QQmlPropertyMap screen;
    screen.insert(QStringLiteral("messages"), QVariant::fromValue(static_cast<QObject*>(&model)));
    screen.insert(QStringLiteral("texts"),
                  QVariantMap{{QStringLiteral("unread"), QStringLiteral("Непрочитанные")},
                              {QStringLiteral("jumpToLatest"), QStringLiteral("К последним")}});
    bool framed = false;
    QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [&] { framed = true; });
    QElapsedTimer timer;
    timer.start();
    model.setMessages(messages, chats::MessageRows::Inputs{QStringLiteral("me"), 12, true, {}});
    std::unique_ptr<QQuickItem> list(qobject_cast<QQuickItem*>(component.beginCreate(engine.rootContext())));
    list->setProperty("screen", QVariant::fromValue(static_cast<QObject*>(&screen)));
    component.completeCreate();
    list->setSize(QSizeF(420, 900));
    list->setParentItem(window.contentItem());
    window.show();
    while (!framed) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    rows = countRows(list.get());
    grownKiB = residentKiB() - before;
    return seconds;
}

}  // namespace

static void BM_ChatOpenFirstFrame(benchmark::State& state) {
    const int count = int(state.range(0));
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    if (!loadList(component, state)) return;
    const auto messages = chatOf(count);
    double rows = 0;
    qint64 grownKiB = 0;
    for (auto _ : state) state.SetIterationTime(openFirstFrame(engine, component, messages, rows, grownKiB));
    state.counters["rows_built"] = rows;
    state.counters["rss_growth_KiB"] = double(grownKiB);
}
BENCHMARK(BM_ChatOpenFirstFrame)
    ->Arg(200)
    ->Arg(2'000)
    ->Arg(20'000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// A chat of 200 messages whose newest is a peer's text of `range(0)` characters, read from its packet
// as the repository stores it (cut to the incoming limit), to the first frame; the goal is 100 ms.
static void BM_ChatOpenWithAHugeIncomingText(benchmark::State& state) {
    const qsizetype length = qsizetype(state.range(0));
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    if (!loadList(component, state)) return;
    auto list = std::make_shared<std::vector<data::ChatMessage>>(*chatOf(200));
    const auto read = chats::parsePayload(chats::payloadToJson(chats::TextPayload{QString(length, QChar(u'x'))}));
    if (!read || !std::holds_alternative<chats::TextPayload>(*read)) {
        state.SkipWithError("the text packet was not read");
        return;
    }
    data::ChatMessage& newest = list->back();
    newest.authorId = QStringLiteral("u1");
    newest.body = std::get<chats::TextPayload>(*read).body;
    const std::shared_ptr<const std::vector<data::ChatMessage>> messages = list;
    double rows = 0;
    qint64 grownKiB = 0;
    for (auto _ : state) state.SetIterationTime(openFirstFrame(engine, component, messages, rows, grownKiB));
    state.counters["stored_chars"] = double(newest.body.size());
    state.counters["rows_built"] = rows;
    state.counters["rss_growth_KiB"] = double(grownKiB);
}
BENCHMARK(BM_ChatOpenWithAHugeIncomingText)
    ->Arg(2 * 1024 * 1024)
    ->Arg(20 * 1024 * 1024)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// A new message in an open chat: the stream delivers the whole list again and the model turns it
// into one new row at the bottom.
static void BM_ChatNewMessageInOpenChat(benchmark::State& state) {
    const int count = int(state.range(0));
    const auto before = chatOf(count);
    const auto after = chatOf(count + 1);
    for (auto _ : state) {
        state.PauseTiming();
        chats::MessageListModel model;
        model.setMessages(before, chats::MessageRows::Inputs{QStringLiteral("me"), 0, true, {}});
        state.ResumeTiming();
        model.setMessages(after, chats::MessageRows::Inputs{QStringLiteral("me"), 0, true, {}});
        benchmark::DoNotOptimize(model.count());
    }
}
BENCHMARK(BM_ChatNewMessageInOpenChat)->Arg(2'000)->Arg(20'000)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    [[maybe_unused]] volatile auto core = &qml_register_types_Orvel_Core;
    [[maybe_unused]] volatile auto design = &qml_register_types_Orvel_Design;
    [[maybe_unused]] volatile auto chats = &qml_register_types_Orvel_Chats;
    return bench::runWindowBenchmarks(argc, argv);
}
