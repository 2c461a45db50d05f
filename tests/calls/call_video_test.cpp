// The video layout of an active call in a real window: a group call's grid of tiles, each drawing its
// participant's camera (pictures of known colours handed to the room) or avatar and name, following
// who comes and goes, at a narrow and a wide window; and a one-to-one call over the whole view.

#include <gtest/gtest.h>

#include <QPointer>

#include "calls/CallsQml.h"
#include "calls/ControllerRig.h"
#include "calls/controller/CallProviders.h"
#include "calls/screen/CallScreenModel.h"
#include "calls/screen/CallScreenRules.h"
#include "chats/conversation/ChatContacts.h"
#include "core/providers/AppProviders.h"
#include "core/providers/ProviderScope.h"
#include "support/QtPrinters.h"
#include "support/SettingsKit.h"

namespace orvel::calls {
namespace {

using test::CallJson;
using test::ControllerRig;
using test::ScriptedHttp;

// One flat colour fills the whole 16:9 frame, so a single sampled pixel tells whose camera it is,
// however the view scales or crops it.
QImage picture(QColor colour) {
    QImage image(64, 36, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Each channel may be off by up to 39, which leaves room for scaling and colour conversion. For
// Qt::red, (230, 20, 10) passes and (210, 0, 0) does not, since 45 is too far.
bool near(QColor seen, QColor want) {
    return std::abs(seen.red() - want.red()) < 40 && std::abs(seen.green() - want.green()) < 40 &&
           std::abs(seen.blue() - want.blue()) < 40;
}

// Tests set the server's answer on the rig first, then call open(), then describe the room with
// roomHas(). The screen places its call while it is being created, so an answer set later would
// miss the request.
class CallVideoQml : public test::CallsQml {
protected:
    // The screen of an outgoing video call of `chat`, joined as soon as the room is.
    void open(ControllerRig& rig, const QVariantMap& arguments, QSize size) {
        // Timers and clock both come from rig.time, so what the screen schedules and what it reads
        // as now agree. The clock lambda holds the rig by reference, so it may run only while the
        // rig lives.
        scope = std::make_unique<ProviderScope>(std::vector<ProviderOverride>{
            settings.override(), callControllerProvider.overrideWithValue(rig.controller),
            callSessionProvider.overrideWithValue(rig.session), timersProvider.overrideWithValue(&rig.time),
            clockProvider.overrideWithValue(std::function<QDateTime()>([&rig] { return rig.time.now(); })),
            chats::chatContactsProvider.overrideWith([](Ref&, data::StreamSink<std::vector<chats::Contact>> sink) {
                // boris is not in this list; the check for the nameless label in the group test
                // depends on that.
                sink.data({chats::Contact{QStringLiteral("anna"), QStringLiteral("Анна"), {}, {}},
                           chats::Contact{QStringLiteral("vera"), QStringLiteral("Вера"), {}, {}},
                           chats::Contact{QStringLiteral("bob"), QStringLiteral("Боб"), {}, {}}});
                return std::shared_ptr<void>();
            })});
        // The scope goes on the root context before the component is created, so that bindings
        // evaluated during creation already find the overridden providers.
        scope->attachTo(qml().rootContext());
        // A fatal assertion returns from this helper only; the calling test carries on after it.
        ASSERT_TRUE(create("import QtQuick\nimport Orvel.Calls\nCallScreen {}\n",
                           {{QStringLiteral("screenArguments"), arguments}}));
        ASSERT_TRUE(show(size));
        ControllerRig::settle();
        settle();
        ASSERT_TRUE(rig.rooms.last()) << "the screen placed the call and joined its room";
    }
    // Gives null if the property holds something other than a CallScreenModel.
    CallScreenModel* model() { return root->property("model").value<CallScreenModel*>(); }
    // The room now has these participants (with their cameras' pictures) and says so.
    void roomHas(ControllerRig& rig, const std::vector<std::pair<QString, std::optional<QColor>>>& people,
                 RoomEvent::Kind kind = RoomEvent::Kind::participantConnected) {
        test::FakeCallRoom* room = rig.rooms.last();
        ASSERT_TRUE(room);
        // Each call states the whole room, not a change to it: whoever is not in people is gone
        // afterwards.
        rig.rooms.script->remotes.clear();
        QStringList staying;
        for (const auto& [identity, colour] : people) {
            // The camera flag goes to the room's list and the picture to room->video below; both
            // are set from the same optional colour, so they cannot disagree.
            rig.rooms.script->remotes.push_back({identity, colour.has_value(), false});
            staying << identity;
            if (colour)
                room->video.setRemote(identity, picture(*colour));
            else
                room->video.removeRemote(identity);
        }
        // The loop above touches only the people named, so the frame of someone who left has to be
        // removed here.
        for (const QString& identity : room->video.remoteIdentities())
            if (!staying.contains(identity)) room->video.removeRemote(identity);
        // Raised last, so that whoever handles the event finds the participants and frames already
        // in their new state. The kind only names the event; the lists decide what the room holds.
        rig.rooms.raise(kind);
        ControllerRig::settle();
        settle();
    }
    QQuickItem* tile(const QString& identity) { return visible(QStringLiteral("video-tile:") + identity); }
    // Walks the item tree from the root and skips hidden items with everything under them, so a
    // tile inside an invisible grid does not count. The result is in tree order, which need not be
    // the order on screen.
    QList<QQuickItem*> tiles() {
        QList<QQuickItem*> out;
        std::function<void(QQuickItem*)> walk = [&](QQuickItem* i) {
            for (QQuickItem* child : i->childItems()) {
                if (!child->isVisible()) continue;
                if (child->objectName().startsWith(QLatin1String("video-tile:"))) out << child;
                walk(child);
            }
        };
        walk(root);
        return out;
    }
    // The grabbed image is in device pixels and scene points are logical. At a ratio of 2 the
    // point (100, 50) reads pixel (200, 100).
    QColor pixelAt(const QImage& shot, QPointF scenePoint) {
        const qreal ratio = shot.devicePixelRatio();
        return shot.pixelColor(int(scenePoint.x() * ratio), int(scenePoint.y() * ratio));
    }
    // The colour in the middle of the tile, as the window shows it.
    QColor tileColour(const QString& identity) {
        QQuickItem* t = tile(identity);
        // An invalid colour reads as 0 in all three channels, so it is near none of red, green or
        // blue. A check that a colour is absent would therefore pass without a tile, and has to
        // assert the tile first.
        if (!t) return {};
        return pixelAt(window->grabWindow(), centre(t));
    }

    test::SettingsKit settings;
};

const QString kAnna = QStringLiteral("anna"), kBoris = QStringLiteral("boris"), kVera = QStringLiteral("vera");

// alice's video call in the group "g1": an open room, joined at once.
void serveGroupCall(ControllerRig& rig) {
    CallJson record =
        test::callJson(QStringLiteral("c1"), QStringLiteral("g1"), rig.myId, {rig.myId, kAnna, kBoris, kVera}, "video");
    record["mode"] = "drop_in";
    // The answer is a ticket and not a bare record, because the caller joins the room straight
    // from the reply to its POST.
    rig.http.route("POST", QStringLiteral("/calls/v1/calls"),
                   ScriptedHttp::Answer::json(200, test::ticketJson(record, rig.myId)));
}

// A group route carries members, here an empty list, and a title; the one-to-one route further
// down has neither key.
QVariantMap groupRoute() {
    return {{QStringLiteral("peer"), QStringLiteral("g1")},
            {QStringLiteral("chat"), QStringLiteral("g1")},
            {QStringLiteral("video"), true},
            {QStringLiteral("incoming"), false},
            {QStringLiteral("members"), QStringList()},
            {QStringLiteral("title"), QStringLiteral("Дача")}};
}

TEST(CallVideoGridLayout, ColumnsFollowTheCountAndTheAreaAndTilesAlwaysFit) {
    struct Case {
        int count;
        qreal width, height;
        int columns;
        bool scrolls;
    };
    // The same count gets different columns by area: two tiles stack in 668 pixels and stand side
    // by side in 1368. Nine in 668x300 need three columns and still fit without scrolling.
    const Case cases[] = {
        {0, 700, 500, 0, false}, {1, 668, 600, 1, false},  {2, 668, 600, 1, false},  {2, 1368, 700, 2, false},
        {3, 668, 600, 2, false}, {4, 1368, 700, 2, false}, {6, 1368, 700, 3, false}, {8, 1368, 700, 4, false},
        {9, 668, 300, 3, false}, {12, 400, 200, 2, true},  {3, 100, 400, 1, false},
    };
    const qreal spacing = 12;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " in " << c.width << "x" << c.height);
        const VideoGridLayout grid = videoGridLayout(c.count, c.width, c.height, spacing);
        EXPECT_EQ(grid.columns, c.columns);
        // No participants means zero columns, and the row count below would divide by zero.
        if (c.count == 0) continue;
        // Rounds up so that a part-filled last row counts: 3 tiles in 2 columns give (3 + 1) / 2 =
        // 2 rows.
        const int rows = (c.count + grid.columns - 1) / grid.columns;
        // The gaps count towards the width: two columns in 1368 leave each tile at most (1368 -
        // 12) / 2 = 678. The 0.01 here and below absorbs floating-point rounding.
        EXPECT_LE(grid.columns * grid.tileWidth + (grid.columns - 1) * spacing, c.width + 0.01)
            << "wider than the area";
        // The floor is the smaller of the area and the minimum, so an area narrower than the
        // minimum asks only for a tile as wide as itself.
        EXPECT_GE(grid.tileWidth, std::min(c.width, kVideoTileMinWidth) - 0.01) << "narrower than a usable tile";
        EXPECT_GT(grid.tileHeight, 0);
        EXPECT_LE(grid.tileHeight, grid.tileWidth + 0.01) << "taller than square";
        // Scrolling is expected exactly when rows and gaps exceed the height. Twelve tiles in two
        // columns make six rows with 60 pixels of gaps, so in a height of 200 they overflow once a
        // tile is taller than about 23.3.
        EXPECT_EQ(rows * grid.tileHeight + (rows - 1) * spacing > c.height + 0.01, c.scrolls);
    }
}

TEST_F(CallVideoQml, AGroupShowsATilePerParticipantWithTheirPictureOrAvatarAndLosesTheOneWhoLeaves) {
    // Each size gets its own rig and scope, so nothing of the narrow run carries over into the
    // wide one.
    for (const QSize size : {QSize(700, 860), QSize(1400, 900)}) {
        SCOPED_TRACE(size.width());
        ControllerRig rig;
        serveGroupCall(rig);
        open(rig, groupRoute(), size);
        ASSERT_EQ(rig.controller->state(), CallState::active);
        ASSERT_TRUE(model()->videoLayout());

        roomHas(rig, {{kAnna, QColor(Qt::red)}, {kBoris, QColor(Qt::green)}, {kVera, QColor(Qt::blue)}});
        ASSERT_TRUE(model()->videoGrid());
        EXPECT_FALSE(visible("remote-video")) << "the grid replaces the full-size picture";
        ASSERT_EQ(tiles().size(), 3);
        EXPECT_TRUE(near(tileColour(kAnna), Qt::red)) << tileColour(kAnna).name().toStdString();
        EXPECT_TRUE(near(tileColour(kBoris), Qt::green)) << tileColour(kBoris).name().toStdString();
        EXPECT_TRUE(near(tileColour(kVera), Qt::blue)) << tileColour(kVera).name().toStdString();

        // Usable at this width: every tile whole in the window, none over another or over the
        // title, the status and the controls below.
        const QRectF status = sceneRect(visible("call-status"));
        const QRectF controls = sceneRect(visible("hang-up"));
        const QList<QQuickItem*> shown = tiles();
        for (QQuickItem* t : shown) {
            const QRectF r = sceneRect(t);
            SCOPED_TRACE(t->objectName().toStdString());
            EXPECT_GE(r.left(), 0);
            EXPECT_LE(r.right(), size.width());
            EXPECT_GE(r.top(), 0);
            EXPECT_GE(r.width(), kVideoTileMinWidth);
            EXPECT_LE(r.bottom(), status.top());
            EXPECT_FALSE(r.intersects(controls));
            for (QQuickItem* other : shown) {
                if (other != t) {
                    EXPECT_FALSE(r.intersects(sceneRect(other))) << other->objectName().toStdString();
                }
            }
        }
        EXPECT_TRUE(QRectF(QPointF(), QSizeF(size)).contains(controls)) << "the controls stay in the window";
        EXPECT_EQ(visible("call-title")->property("text").toString(), QStringLiteral("Дача"));
        // Nothing in this test advances rig.time, which is also the screen's clock, so the
        // duration stays at zero.
        EXPECT_EQ(visible("call-status")->property("text").toString(), QStringLiteral("00:00"));

        // vera turns her camera off: her avatar and name instead of the picture.
        roomHas(rig, {{kAnna, QColor(Qt::red)}, {kBoris, QColor(Qt::green)}, {kVera, std::nullopt}},
                RoomEvent::Kind::trackMuted);
        // Needed for the colour check below, which would also pass if the tile were missing
        // altogether.
        ASSERT_TRUE(tile(kVera));
        EXPECT_TRUE(visible("tile-avatar", tile(kVera)));
        ASSERT_TRUE(visible("tile-name", tile(kVera)));
        EXPECT_EQ(visible("tile-name", tile(kVera))->property("text").toString(), QStringLiteral("Вера"));
        EXPECT_FALSE(near(tileColour(kVera), Qt::blue)) << "the last picture stays after the camera went";
        EXPECT_FALSE(visible("tile-avatar", tile(kBoris))) << "a camera that is on shows no avatar";
        ASSERT_TRUE(visible("tile-label", tile(kBoris)));
        EXPECT_EQ(visible("tile-label", tile(kBoris))->property("text").toString(), QStringLiteral("Участник"))
            << "someone not among the contacts";

        // boris leaves: his tile and its frame go, the others keep theirs.
        QPointer<QQuickItem> annaTile = tile(kAnna);
        // A QPointer turns null when its item is destroyed, which lets the test see the frame go
        // without touching freed memory.
        QPointer<QQuickItem> borisFrame = item("tile-video", tile(kBoris));
        ASSERT_TRUE(borisFrame);
        roomHas(rig, {{kAnna, QColor(Qt::red)}, {kVera, std::nullopt}}, RoomEvent::Kind::participantDisconnected);
        // Items released with deleteLater() go only when their DeferredDelete event is delivered,
        // and ordinary event processing outside the event loop does not do that. Without this line
        // borisFrame could still be set.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        settle();
        EXPECT_FALSE(tile(kBoris));
        EXPECT_FALSE(borisFrame) << "the tile of the one who left still holds its frame";
        EXPECT_EQ(tiles().size(), 2);
        // Comparing the item itself shows that the delegate was kept and not rebuilt with the same
        // name. Had it been destroyed, the QPointer would be null and could not match a new item
        // at the same address.
        EXPECT_EQ(annaTile.data(), tile(kAnna)) << "a tile that stays is kept";
        EXPECT_TRUE(near(tileColour(kAnna), Qt::red));

        // One left: the full-size picture again.
        roomHas(rig, {{kAnna, QColor(Qt::red)}}, RoomEvent::Kind::participantDisconnected);
        EXPECT_FALSE(model()->videoGrid());
        EXPECT_FALSE(visible("video-grid"));
        ASSERT_TRUE(visible("remote-video"));
        const QImage shot = window->grabWindow();
        EXPECT_TRUE(near(pixelAt(shot, {size.width() / 2.0, size.height() / 3.0}), Qt::red));
        // The rig belongs to this iteration while the scope is a member of the fixture. Window and
        // scope go first, so nothing is left pointing at the rig when it is destroyed.
        close();
        scope.reset();
    }
}

TEST_F(CallVideoQml, TheOwnPreviewShowsOnlyWhileTheCameraIsPublished) {
    ControllerRig rig;
    serveGroupCall(rig);
    open(rig, groupRoute(), {700, 860});
    roomHas(rig, {{kAnna, QColor(Qt::red)}, {kBoris, QColor(Qt::green)}});
    EXPECT_FALSE(visible("own-tile")) << "no picture of the own camera yet";
    // Measured before the preview exists, as the baseline for the comparison after it appears.
    const qreal gridWidth = sceneRect(visible("video-grid")).width();
    // No room event is raised here: the new local picture alone has to bring the preview up.
    rig.rooms.last()->video.setLocal(picture(Qt::yellow));
    settle();
    ASSERT_TRUE(visible("own-tile"));
    EXPECT_TRUE(near(pixelAt(window->grabWindow(), centre(visible("own-tile"))), Qt::yellow));
    for (QQuickItem* t : tiles()) EXPECT_FALSE(sceneRect(t).intersects(sceneRect(visible("own-tile"))));
    EXPECT_LT(sceneRect(visible("video-grid")).width(), gridWidth) << "the grid makes room for the preview";
    // A null image stands for no camera picture, so the preview has to go away and not show an
    // empty box.
    rig.rooms.last()->video.setLocal({});
    settle();
    EXPECT_FALSE(visible("own-tile"));
}

TEST_F(CallVideoQml, AOneToOneCallShowsTheOtherSideOverTheWholeViewOrTheirAvatar) {
    ControllerRig rig;
    rig.serveCreate(QStringLiteral("c1"));
    const QVariantMap route{{QStringLiteral("peer"), QStringLiteral("bob")},
                            {QStringLiteral("chat"), QStringLiteral("dm:alice:bob")},
                            {QStringLiteral("video"), true},
                            {QStringLiteral("incoming"), false}};
    open(rig, route, {1400, 900});
    // bob is in the room with his camera off. The view keeps the video layout all the same, so the
    // layout does not depend on a picture being there.
    roomHas(rig, {{QStringLiteral("bob"), std::nullopt}});
    ASSERT_EQ(rig.controller->state(), CallState::active);
    ASSERT_TRUE(model()->videoLayout());
    EXPECT_FALSE(model()->videoGrid());
    EXPECT_FALSE(visible("video-grid"));
    EXPECT_TRUE(visible("title-avatar")) << "no picture yet: the title's avatar";
    // The route carries no title, so the name has to come from the contacts.
    EXPECT_EQ(visible("call-title")->property("text").toString(), QStringLiteral("Боб"));

    roomHas(rig, {{QStringLiteral("bob"), QColor(Qt::blue)}}, RoomEvent::Kind::trackSubscribed);
    EXPECT_FALSE(visible("title-avatar"));
    EXPECT_TRUE(tiles().isEmpty());
    const QImage shot = window->grabWindow();
    // The points lie near the edges to tell filling from fitting. A 64x36 picture fitted into
    // 1400x900 would be 787.5 high, leaving bars of about 56 pixels above and below, and (20, 20)
    // would fall into one.
    for (const QPointF at : {QPointF(20, 20), QPointF(700, 300), QPointF(1380, 500)})
        EXPECT_TRUE(near(pixelAt(shot, at), Qt::blue)) << at.x() << "," << at.y();
}

}  // namespace
}  // namespace orvel::calls
