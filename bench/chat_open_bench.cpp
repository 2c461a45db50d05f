// Opening a chat: from the chat's messages (as the stream delivers them, oldest first) to the first
// frame of the message list in a real window, for chats of growing length. The counters show how
// many rows the view built and how much the process grew, which stay flat as the chat grows.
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

#include "chats/conversation/MessageListModel.h"
#include "design/DesignQmlTypes.h"

void qml_register_types_Orvel_Chats();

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

}  // namespace

static void BM_ChatOpenFirstFrame(benchmark::State& state) {
    const int count = int(state.range(0));
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    component.setData("import Orvel.Chats\nChatMessageList {}\n", QUrl(QStringLiteral("qrc:/bench/List.qml")));
    const auto messages = chatOf(count);
    double rows = 0;
    qint64 grownKiB = 0;
    for (auto _ : state) {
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
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        rows = countRows(list.get());
        grownKiB = residentKiB() - before;
    }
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
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QGuiApplication app(argc, argv);
    [[maybe_unused]] volatile auto design = &qml_register_types_Orvel_Design;
    [[maybe_unused]] volatile auto chats = &qml_register_types_Orvel_Chats;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
