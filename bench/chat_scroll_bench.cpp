// Scrolling a long chat: a chat of 20,000 messages (mixed lengths, replies, photos) in a real
// encrypted store, opened through the chat screen's model into the message list in an offscreen
// window with the software scene graph, then scrolled up by wheel steps for 5 s:
// - frame_p99_ms, frame_max_ms: frame-to-frame times while scrolling (goals 17 ms and 33 ms);
// - rows_seen: the distinct messages the viewport showed during those 5 s;
// - rss_open_MiB, rss_scrolled_MiB and their ratio: resident memory after the chat opened and after
//   the view went through all 20,000 messages and back to the newest (goal 1.2);
// - heap_open_MiB, heap_scrolled_MiB: what the allocator has handed out at those two points;
// - the floor beside them: the same wheel steps over a list of as many plain text rows, and the
//   resident memory of the process with an empty window before anything else was built.

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QWheelEvent>
#include <malloc.h>

#include <algorithm>
#include <benchmark/benchmark.h>
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "EmptyWindowFloor.h"
#include "WindowBenchMain.h"
#include "chats/RepositoryKit.h"
#include "chats/conversation/ChatScreenModel.h"
#include "chats/repository/ChatRepositoryProviders.h"
#include "core/hooks/ShellInputs.h"
#include "core/providers/ProviderScope.h"
#include "design/DesignQmlTypes.h"
#include "support/SettingsKit.h"

void qml_register_types_Orvel_Core();
void qml_register_types_Orvel_Chats();

using namespace orvel;
using orvel::bench::residentMiB;

namespace {

constexpr int kMessages = 20'000;
constexpr qint64 kScrollMs = 5'000;
const QString kChat = QStringLiteral("dm:ann:me");

// What the allocator has handed out and not had back, in MiB.
double heapInUseMiB() {
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

// Runs the event loop as the program's does, deferred deletions (released delegates) included.
void spinOnce(int ms) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, ms);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void pump(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) spinOnce(5);
}

// A text of one of four lengths, a reply's quotation every seventh, a photo every eleventh.
data::MessagesCompanion messageOf(int i) {
    static const QString word = QStringLiteral("слово ");
    const int lengths[] = {3, 12, 40, 120};
    QString body = word.repeated(lengths[i % 4]) + QString::number(i);
    if (i % 7 == 3) body = QStringLiteral("› ") + word.repeated(8) + QLatin1Char('\n') + body;
    const QString author = i % 3 == 0 ? test::kMe : QStringLiteral("ann");
    auto row = data::messagesCompanionForInsert(
        QStringLiteral("m%1").arg(i), kChat, author, body,
        data::DbDateTime::fromMillis(1'700'000'000'000 + qint64(i) * 61'000, false), data::MessageStatus::read);
    if (i % 11 == 5) {
        row.body = i % 2 ? QString() : QStringLiteral("подпись");
        row.attachment = std::optional<QString>(
            QStringLiteral(R"({"id":"%1","name":"photo%2.jpg","size":48211,"mime":"image/jpeg","kind":"photo"})")
                .arg(QStringLiteral("%1").arg(i, 12, 16, QLatin1Char('0')))
                .arg(i));
    }
    return row;
}

void fill(data::AppDatabase& d) {
    std::vector<data::MessagesCompanion> rows;
    rows.reserve(kMessages);
    for (int i = 0; i < kMessages; ++i) rows.push_back(messageOf(i));
    auto chat = data::chatsCompanionForInsert(kChat, QStringLiteral("Анна"), data::ChatKind::personal);
    chat.peerId = QStringLiteral("ann");
    test::awaitTask(d.transaction([&d, rows, chat](data::DbSession& s) {
        data::insertRow(s, d.chats, chat);
        for (const auto& row : rows) data::insertRow(s, d.messages, row);
    }));
}

struct Frames {
    std::vector<double> gaps;
    int steps = 0;
    double p99() const { return at(0.99); }
    double max() const { return gaps.empty() ? 0 : *std::max_element(gaps.begin(), gaps.end()); }
    double at(double q) const {
        if (gaps.empty()) return 0;
        std::vector<double> sorted = gaps;
        std::sort(sorted.begin(), sorted.end());
        return sorted[std::min(sorted.size() - 1, size_t(q * double(sorted.size())))];
    }
};

// Wheel steps up over the list's middle, one a frame, for `ms`; the gaps between frames drawn.
// `shown` runs after each frame that followed a step.
Frames wheel(QQuickWindow& window, qint64 ms, const std::function<void()>& shown = {}) {
    Frames frames;
    int steps = 0;
    QElapsedTimer clock;
    qint64 last = -1;
    auto connection = QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [&] {
        const qint64 now = clock.nsecsElapsed();
        if (last >= 0) frames.gaps.push_back(double(now - last) / 1e6);
        last = now;
    });
    clock.start();
    const QPointF at(window.width() / 2.0, window.height() / 2.0);
    while (clock.elapsed() < ms) {
        QWheelEvent event(at, window.mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        event.setTimestamp(ulong(clock.elapsed()));
        QCoreApplication::sendEvent(&window, &event);
        ++steps;
        const qint64 frameAt = last;
        QElapsedTimer wait;
        wait.start();
        while (last == frameAt && wait.elapsed() < 100) spinOnce(2);
        if (shown) shown();
    }
    QObject::disconnect(connection);
    frames.steps = steps;
    return frames;
}

double floorRss = 0;

}  // namespace

// The floor: as many plain text rows, the same window and wheel steps.
static void BM_WheelFloor_PlainRows(benchmark::State& state) {
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(
        "import QtQuick\nListView { verticalLayoutDirection: ListView.BottomToTop; model: 20000; reuseItems: true;"
        " delegate: Text { width: ListView.view.width; wrapMode: Text.Wrap; text: 'слово слово слово ' + index } }\n",
        QUrl(QStringLiteral("qrc:/bench/Floor.qml")));
    Frames frames;
    for (auto _ : state) {
        QQuickWindow window;
        window.resize(420, 900);
        engine.setIncubationController(window.incubationController());
        std::unique_ptr<QQuickItem> list(qobject_cast<QQuickItem*>(component.create()));
        list->setSize(QSizeF(420, 900));
        list->setParentItem(window.contentItem());
        window.show();
        pump(300);
        frames = wheel(window, kScrollMs);
    }
    state.counters["frame_p99_ms"] = frames.p99();
    state.counters["frame_max_ms"] = frames.max();
    state.counters["frames"] = double(frames.gaps.size());
    state.counters["wheel_steps"] = frames.steps;
    state.counters["rss_empty_window_MiB"] = floorRss;
}
BENCHMARK(BM_WheelFloor_PlainRows)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

static void BM_WheelLongChat(benchmark::State& state) {
    test::RepositoryKit kit;
    fill(kit.db());
    test::SettingsKit settings;
    ProviderScope scope({settings.override(), sessionStateProvider.overrideWithValue(AuthState::signedIn()),
                         chats::chatRepositoryProvider.overrideWithValue(kit.repo)});
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    scope.attachTo(engine.rootContext());
    QQmlComponent component(&engine);
    component.setData("import Orvel.Chats\nChatMessageList {}\n", QUrl(QStringLiteral("qrc:/bench/List.qml")));
    if (!component.isReady()) {
        state.SkipWithError(component.errorString().toStdString().c_str());
        return;
    }
    Frames frames;
    double rssOpen = 0;
    double rssScrolled = 0;
    double rssWheeled = 0;
    double heapOpen = 0;
    double heapScrolled = 0;
    int loaded = 0;
    int rowsSeen = 0;
    int rowsLoadedWheeled = 0;
    double children = 0;
    for (auto _ : state) {
        QQuickWindow window;
        window.resize(420, 900);
        // As the program's view does: rows ahead of the visible ones are made between frames.
        engine.setIncubationController(window.incubationController());
        chats::ChatScreenModel screen;
        screen.setChatId(kChat);
        screen.attach(scope.container());
        std::unique_ptr<QQuickItem> list(qobject_cast<QQuickItem*>(component.beginCreate(engine.rootContext())));
        list->setProperty("screen", QVariant::fromValue(static_cast<QObject*>(&screen)));
        component.completeCreate();
        list->setSize(QSizeF(420, 900));
        list->setParentItem(window.contentItem());
        window.show();
        test::spinUntil([&] { return screen.messages()->count() > 0; }, 30'000);
        pump(500);
        engine.collectGarbage();
        rssOpen = residentMiB();
        heapOpen = heapInUseMiB();
        auto* view = list->property("list").value<QQuickItem*>();
        // The first page is some 30,000 px of these messages, more than the 5 s of steps go: they
        // start three screens below its oldest row, so the pages above come in while the wheel turns.
        auto fromTop = [&] { return view->property("contentY").toDouble() - view->property("originY").toDouble(); };
        while (fromTop() > 3.0 * window.height()) {
            view->setProperty("contentY", view->property("contentY").toDouble() - window.height() / 2.0);
            spinOnce(5);
        }
        pump(500);
        // The messages in the viewport after each step: the ids of the rows at its top and bottom edges.
        std::set<QString> seen;
        auto noteShown = [&] {
            const double x = view->width() / 2.0;
            const double y = view->property("contentY").toDouble();
            for (double at : {y + 1.0, y + view->height() / 2.0, y + view->height() - 1.0}) {
                int row = -1;
                QMetaObject::invokeMethod(view, "indexAt", Q_RETURN_ARG(int, row), Q_ARG(qreal, x), Q_ARG(qreal, at));
                if (const data::ChatMessage* m = screen.messages()->messageAt(row)) seen.insert(m->id);
            }
        };
        frames = wheel(window, kScrollMs, noteShown);
        rowsSeen = int(seen.size());
        rowsLoadedWheeled = screen.messages()->count();
        engine.collectGarbage();
        rssWheeled = residentMiB();
        // Then through the whole chat half a screen a frame (a fast wheel's reach), and back to the newest.
        while (screen.messages()->hasOlder() || view->property("atYBeginning").toBool() == false) {
            view->setProperty("contentY", view->property("contentY").toDouble() - window.height() / 2.0);
            spinOnce(5);
            if (!screen.messages()->hasOlder() && view->property("atYBeginning").toBool()) break;
        }
        loaded = screen.messages()->count();
        children = double(view->property("contentItem").value<QQuickItem*>()->childItems().size());
        QMetaObject::invokeMethod(view, "positionViewAtBeginning");
        pump(200);
        screen.settleAtLatest();
        test::spinUntil([&] { return screen.messages()->count() == chats::MessageWindowSize::kPage; }, 30'000);
        pump(500);
        engine.collectGarbage();
        rssScrolled = residentMiB();
        heapScrolled = heapInUseMiB();
    }
    state.counters["frame_p99_ms"] = frames.p99();
    state.counters["frame_max_ms"] = frames.max();
    state.counters["frames"] = double(frames.gaps.size());
    state.counters["wheel_steps"] = frames.steps;
    state.counters["rows_seen"] = rowsSeen;
    state.counters["rows_loaded_wheeled"] = rowsLoadedWheeled;
    state.counters["rows_loaded_at_top"] = loaded;
    state.counters["items_at_top"] = children;
    state.counters["rss_open_MiB"] = rssOpen;
    state.counters["rss_wheeled_MiB"] = rssWheeled;
    state.counters["rss_scrolled_MiB"] = rssScrolled;
    state.counters["heap_open_MiB"] = heapOpen;
    state.counters["heap_scrolled_MiB"] = heapScrolled;
    state.counters["rss_scrolled_to_open"] = rssOpen > 0 ? rssScrolled / rssOpen : 0;
    state.counters["rss_empty_window_MiB"] = floorRss;
}
BENCHMARK(BM_WheelLongChat)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

int main(int argc, char** argv) {
    [[maybe_unused]] volatile auto core = &qml_register_types_Orvel_Core;
    [[maybe_unused]] volatile auto design = &qml_register_types_Orvel_Design;
    [[maybe_unused]] volatile auto chats = &qml_register_types_Orvel_Chats;
    return bench::runWindowBenchmarks(argc, argv, [] { floorRss = bench::emptyWindowResidentMiB(420, 900); });
}
