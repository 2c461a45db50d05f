// The chat list after one new message with 1,000 chats: ordering, the rows and the view's row
// changes (target under 5 ms). The model runs without a container here, so nothing is pinned.
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include "chats/list/ChatListModel.h"

namespace {

using namespace orvel;

std::vector<data::ChatSummary> thousandChats() {
    std::vector<data::ChatSummary> out;
    out.reserve(1000);
    for (int i = 0; i < 1000; ++i) {
        data::ChatSummary c;
        c.id = QStringLiteral("dm:%1").arg(i);
        c.title = QStringLiteral("Человек %1").arg(i);
        c.peerId = QStringLiteral("p%1").arg(i);
        c.lastText = QStringLiteral("Последнее сообщение номер %1").arg(i);
        c.lastAt = data::DbDateTime::fromMillis(1'700'000'000'000 - i * 60'000, false);
        c.unread = i % 4;
        if (i % 50 == 0) c.hint = QStringLiteral("Ждёт ответа: Во сколько?");
        out.push_back(std::move(c));
    }
    return out;
}

void ChatListRebuildAfterOneMessage(benchmark::State& state) {
    std::vector<data::ChatSummary> chats = thousandChats();
    chats::ChatListModel model;
    model.setChats(chats);
    qint64 clock = 1'700'000'100'000;
    int next = 999;
    for (auto _ : state) {
        // The oldest chat gets a new message and moves to the top.
        data::ChatSummary moved = chats[size_t(next)];
        chats.erase(chats.begin() + next);
        moved.lastText = QStringLiteral("Новое сообщение");
        moved.lastAt = data::DbDateTime::fromMillis(clock += 1000, false);
        moved.unread += 1;
        chats.insert(chats.begin(), std::move(moved));
        model.setChats(chats);
        benchmark::DoNotOptimize(model.rowCount());
    }
}
BENCHMARK(ChatListRebuildAfterOneMessage)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
