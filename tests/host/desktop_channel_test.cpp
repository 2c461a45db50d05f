/*
 * Drives DesktopIntegration the way the application does, by calling methods over the channels,
 * and checks the answers along with what reached the platform. In the main fixture most platform
 * services are fakes that record their calls and answer as a test tells them; the drop target
 * there is the real one, and separate tests use the real tray and clipboard reader. Messages in
 * the other direction, such as clicks, drops and hotkey presses, are recorded by handlers on the
 * application's side. Delivery goes through the event loop, so tests wait with spinUntil before
 * looking at what arrived.
 */
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QMimeData>
#include <QTemporaryDir>
#include <QWindow>
#include <QtEndian>
#include <gtest/gtest.h>

#include "DesktopCalls.h"
#include "DesktopIntegration.h"
#include "orvel/engine/BinaryMessenger.h"
#include "orvel/engine/MethodChannel.h"
#include "platform/linux/QtClipboardReader.h"
#include "platform/linux/QtTray.h"
#include "platform/linux/WindowDropTarget.h"
#include "support/ChannelCall.h"
#include "support/FakeTime.h"

namespace {

using namespace orvel::engine;
using namespace orvel::host;

using Reply = orvel::test::ChannelReply;
using orvel::test::callChannel;

EncodableValue args(const char* key, const QString& value) {
    return EncodableMap{{EncodableValue(key), EncodableValue(value)}};
}

// Gives an empty list both for an empty list and for a value that is no list, so tests that care
// about the difference check asList() first. An element that is not a text turns into a marker
// that matches no expected path.
QStringList textsOf(const EncodableValue& value) {
    QStringList texts;
    if (const EncodableList* list = value.asList())
        for (const EncodableValue& item : *list) texts << item.asString().value_or(QStringLiteral("<not a text>"));
    return texts;
}

// The bytes are copied, so the result may outlive `value`, as it must when the reply is a
// temporary. A value that is not a byte list gives an empty array, which the size check in
// expectBmpHeaders then reports.
QByteArray bytesOf(const EncodableValue& value) {
    const auto* bytes = value.getIf<std::vector<uint8_t>>();
    return bytes ? QByteArray(reinterpret_cast<const char*>(bytes->data()), qsizetype(bytes->size())) : QByteArray();
}

// These readers do not check bounds, so the caller must first make sure that the bytes are there.
// The offset need not be aligned: BMP header fields lie at places such as 2, 6 and 10.
quint32 u32At(const QByteArray& bytes, int at) { return qFromLittleEndian<quint32>(bytes.constData() + at); }
qint32 i32At(const QByteArray& bytes, int at) { return qFromLittleEndian<qint32>(bytes.constData() + at); }
quint16 u16At(const QByteArray& bytes, int at) { return qFromLittleEndian<quint16>(bytes.constData() + at); }

// Holds what a test puts in. Left alone it is an empty clipboard: no links and a null image.
class FakeClipboard : public ClipboardReader {
public:
    QList<QUrl> urls() override { return urlList; }
    QImage image() override { return picture; }
    QList<QUrl> urlList;
    QImage picture;
};

// Records each request, including those it turns down, so that a refusal by the shell can be told
// from a request that never reached it. Opening a link answers by its return value, the other two
// through a callback.
class FakeShell : public Shell {
public:
    bool openUrl(const QUrl& url) override {
        opened << url;
        return accepts;
    }
    void openWith(const QString& path, Done done) override {
        chooserPaths << path;
        finish(std::move(done));
    }
    void reveal(const QString& path, Done done) override {
        revealed << path;
        finish(std::move(done));
    }
    // Answers before returning, or keeps the callback for the test to call later. `accepts` is
    // read at the moment of the answer, so it must be set before the request is made.
    void finish(Done done) {
        if (deferred)
            pending.push_back(std::move(done));
        else
            done(accepts);
    }

    bool accepts = true;
    bool deferred = false;
    QList<QUrl> opened;
    QStringList chooserPaths;
    QStringList revealed;
    // Open requests, oldest first. They belong to the fake, so those still here are dropped
    // unanswered when it is destroyed.
    std::vector<Done> pending;
};

// `format` must be one in which setPixel takes a colour. In an indexed format it takes a palette
// index, so such pictures are drawn in RGB32 first and then converted. Pixel (0, 0) is (0, 0, 200)
// and pixel (4, 2) is (160, 160, 120).
QImage patternImage(QImage::Format format) {
    // Every pixel differs, so a flipped or shifted row shows.
    QImage image(5, 3, format);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, qRgb(40 * x, 80 * y, 200 - 10 * x - 20 * y));
    return image;
}

// Compares red, green and blue but not alpha, because a QColor made from a QRgb is opaque. A
// picture that failed to decode has an empty size and stops at the first check.
void expectSamePixels(const QImage& decoded, const QImage& original) {
    ASSERT_EQ(decoded.size(), original.size());
    for (int y = 0; y < original.height(); ++y)
        for (int x = 0; x < original.width(); ++x)
            EXPECT_EQ(QColor(decoded.pixel(x, y)).rgb(), QColor(original.pixel(x, y)).rgb()) << x << "," << y;
}

// Checks the headers of a 32-bit BMP file for a picture of `width` × `height`.
void expectBmpHeaders(const QByteArray& bmp, int width, int height) {
    // 54 is the 14-byte file header plus the 40-byte picture header. Stopping here on a shorter
    // array keeps the reads below within the data.
    ASSERT_GE(bmp.size(), 54);
    EXPECT_EQ(bmp.left(2), QByteArray("BM"));
    // The size field counts the whole file, headers included.
    EXPECT_EQ(u32At(bmp, 2), quint32(bmp.size()));
    EXPECT_EQ(u32At(bmp, 6), 0u);  // both reserved words
    // The pixels start right after the two headers, 14 + 40; the next check is the length the
    // second header gives for itself.
    EXPECT_EQ(u32At(bmp, 10), 54u);
    EXPECT_EQ(u32At(bmp, 14), 40u);
    EXPECT_EQ(i32At(bmp, 18), width);
    // A positive height means that the rows are stored from the bottom up; a negative one would
    // mean top down.
    EXPECT_EQ(i32At(bmp, 22), height);
    EXPECT_EQ(u16At(bmp, 26), 1);
    EXPECT_EQ(u16At(bmp, 28), 32);
    EXPECT_EQ(u32At(bmp, 30), 0u);  // no compression, so no colour masks before the pixels
    EXPECT_EQ(u32At(bmp, 46), 0u);  // no colour table
    // Four bytes a pixel make each row a multiple of four, so no filler is needed at the row ends.
    // The 5 × 3 pattern gives 54 + 60 = 114 bytes.
    EXPECT_EQ(bmp.size(), 54 + width * height * 4);
}

// Keeps the texts as the host passed them on, after any cutting, and answers at once. A
// notification is recorded even when `accepts` is false.
class FakeNotifier : public Notifier {
public:
    struct Shown {
        QString title;
        QString body;
        QString tag;
    };
    void show(const QString& title, const QString& body, const QString& tag, Done done) override {
        shown.push_back({title, body, tag});
        done(accepts);
    }
    bool accepts = true;
    std::vector<Shown> shown;
};

// Stands for the system's own setting, so a test can change `on` behind the host's back. The
// returned bool says whether the change worked, not what the state now is, and a failed change
// leaves `on` as it was.
class FakeAutostart : public Autostart {
public:
    bool setEnabled(bool enabled) override {
        requests << enabled;
        if (works) on = enabled;
        return works;
    }
    bool isEnabled() override { return on; }
    bool works = true;
    bool on = false;
    QList<bool> requests;
};

// Answers at once with `chosen`; an empty list plays a cancelled dialog. The three logs grow
// together, one entry for each call, and are not emptied between calls.
class FakePicker : public FilePicker {
public:
    void pick(const QString& title, const QString& filterName, const QStringList& patterns, Done done) override {
        titles << title;
        filterNames << filterName;
        filters << patterns;
        done(chosen);
    }
    QStringList chosen;
    QStringList titles;
    QStringList filterNames;
    QList<QStringList> filters;
};

// The onOpen and onQuit callbacks that tests fire are inherited from Tray; the fake itself adds
// just a switchable visibility.
class FakeTray : public Tray {
public:
    bool isVisible() const override { return visible; }
    bool visible = true;
};

// Models a single global hotkey: `held` is the combination taken now, and a new grab replaces it.
// `grabs` counts successful grabs, and a refused one leaves `held` untouched.
class FakeHotkey : public GlobalHotkey {
public:
    struct Taken {
        char key;
        HotkeyModifiers modifiers;
    };
    bool grab(char key, HotkeyModifiers modifiers) override {
        if (!accepts) return false;
        held = Taken{key, modifiers};
        ++grabs;
        return true;
    }
    void release() override { held.reset(); }
    bool accepts = true;
    int grabs = 0;
    std::optional<Taken> held;
};

// One host with fake services, and beside it the application's ends of the two channels. Each test
// gets a new set, so what the fakes recorded does not carry over.
class DesktopChannel : public ::testing::Test {
protected:
    DesktopChannel() {
        DesktopPlatform platform;
        platform.clipboard = std::make_unique<FakeClipboard>();
        platform.shell = std::make_unique<FakeShell>();
        platform.notifier = std::make_unique<FakeNotifier>();
        platform.autostart = std::make_unique<FakeAutostart>();
        platform.picker = std::make_unique<FakePicker>();
        platform.tray = std::make_unique<FakeTray>();
        platform.hotkey = std::make_unique<FakeHotkey>();
        // Not a fake: drop events sent to the window go through the program's own handling.
        platform.drops = std::make_unique<WindowDropTarget>(&window_);
        platform.shareFolder = share_.path();
        // These pointers must be taken before the platform is moved into the integration. Moving a
        // unique_ptr leaves the object where it is, so they stay good for as long as the
        // integration keeps the services.
        clipboard_ = static_cast<FakeClipboard*>(platform.clipboard.get());
        shell_ = static_cast<FakeShell*>(platform.shell.get());
        notifier_ = static_cast<FakeNotifier*>(platform.notifier.get());
        autostart_ = static_cast<FakeAutostart*>(platform.autostart.get());
        picker_ = static_cast<FakePicker*>(platform.picker.get());
        tray_ = static_cast<FakeTray*>(platform.tray.get());
        hotkey_ = static_cast<FakeHotkey*>(platform.hotkey.get());
        integration_ = std::make_unique<DesktopIntegration>(&window_, messenger_.hostSide(), std::move(platform),
                                                            [this] { ++quits_; });
        // What the host tells the application.
        app_.setMethodCallHandler([this](const MethodCall& call, std::unique_ptr<MethodResult> result) {
            appCalls_.push_back(call);
            result->success();
        });
        // The two channels are recorded apart, so a test can show that a message came on the right
        // one and that nothing came on the other.
        hotkeyApp_.setMethodCallHandler([this](const MethodCall& call, std::unique_ptr<MethodResult> result) {
            hotkeyCalls_.push_back(call);
            result->success();
        });
    }

    QTemporaryDir share_;
    EngineMessenger messenger_;
    QWindow window_;
    MethodChannel app_{messenger_.appSide(), QStringLiteral("orvel/desktop")};
    MethodChannel hotkeyApp_{messenger_.appSide(), QStringLiteral("orvel/hotkey")};
    std::vector<MethodCall> appCalls_;
    std::vector<MethodCall> hotkeyCalls_;
    int quits_ = 0;
    // The fakes are owned through `integration_`, so these pointers must not be used after a test
    // has reset it.
    FakeClipboard* clipboard_ = nullptr;
    FakeShell* shell_ = nullptr;
    FakeNotifier* notifier_ = nullptr;
    FakeAutostart* autostart_ = nullptr;
    FakePicker* picker_ = nullptr;
    FakeTray* tray_ = nullptr;
    FakeHotkey* hotkey_ = nullptr;
    // Declared last and so destroyed first, while the window, the messenger and the quit counter
    // it works with still exist.
    std::unique_ptr<DesktopIntegration> integration_;
};

// Links that do not name local files are dropped, and then the first twenty of the rest are sent
// in their order.
TEST_F(DesktopChannel, ClipboardFilesSendsTheFirstTwentyLocalPaths) {
    QList<QUrl> twentyFive;
    QStringList firstTwenty;
    for (int i = 0; i < 25; ++i) {
        const QString path = QStringLiteral("/home/u/фото %1.jpg").arg(i);
        twentyFive << QUrl::fromLocalFile(path);
        if (i < 20) firstTwenty << path;
    }
    // Two links come before the files. If they took up places in the limit of twenty, just
    // eighteen files would arrive.
    QList<QUrl> linksFirst = {QUrl(QStringLiteral("https://orvel.example/a.png")),
                              QUrl(QStringLiteral("mailto:a@orvel.example"))};
    linksFirst += twentyFive;
    // The smb link counts as remote too, since a QUrl is local when its scheme is file. The name
    // with a blank and a '#' shows that paths arrive decoded and not as parts of a link.
    const struct {
        const char* name;
        QList<QUrl> urls;
        QStringList paths;
    } cases[] = {
        {"nothing copied", {}, {}},
        {"twenty-five files", twentyFive, firstTwenty},
        {"links are skipped before counting", linksFirst, firstTwenty},
        {"links only", {QUrl(QStringLiteral("https://orvel.example/")), QUrl(QStringLiteral("smb://nas/share/a"))}, {}},
        {"a folder and a file in order",
         {QUrl::fromLocalFile(QStringLiteral("/tmp/папка")), QUrl(QStringLiteral("http://x.example/")),
          QUrl::fromLocalFile(QStringLiteral("/tmp/a b#c.txt"))},
         {QStringLiteral("/tmp/папка"), QStringLiteral("/tmp/a b#c.txt")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clipboard_->urlList = c.urls;
        const Reply reply = callChannel(app_, QStringLiteral("clipboardFiles"));
        EXPECT_EQ(reply.answers, 1);
        EXPECT_TRUE(reply.failure.isEmpty()) << reply.failure.toStdString();
        // An empty clipboard must answer with an empty list. The check is needed here because
        // textsOf would give the same result for null.
        ASSERT_TRUE(reply.value.asList());
        EXPECT_EQ(textsOf(reply.value), c.paths);
    }
}

// The layout that is sent does not depend on the layout of the copied picture: 24-bit,
// premultiplied and palette pictures all become 32-bit files.
TEST_F(DesktopChannel, ClipboardImageIsA32BitBmpThatDecodesToThePicture) {
    for (const QImage::Format format : {QImage::Format_ARGB32, QImage::Format_RGB32, QImage::Format_RGB888,
                                        QImage::Format_ARGB32_Premultiplied, QImage::Format_Indexed8}) {
        SCOPED_TRACE(int(format));
        clipboard_->picture = patternImage(QImage::Format_RGB32).convertToFormat(format);
        const Reply reply = callChannel(app_, QStringLiteral("clipboardImage"));
        EXPECT_EQ(reply.answers, 1);
        const QByteArray bmp = bytesOf(reply.value);
        expectBmpHeaders(bmp, 5, 3);
        // Read back by Qt's own BMP reader, and compared with the converted picture rather than
        // the first pattern, because conversion to a palette may itself change colours.
        expectSamePixels(QImage::fromData(bmp, "BMP"), clipboard_->picture);
    }
}

// The round trip above ignores alpha, so the exact bytes of two pixels are pinned here.
TEST_F(DesktopChannel, ClipboardImageRowsAreBlueGreenRedAndAlpha) {
    QImage image(2, 1, QImage::Format_ARGB32);
    // 200, 100, 50 and 128 are c8, 64, 32 and 80 in hex, expected as 32 64 c8 80. The colour is
    // sent at full strength; multiplied by the half transparency it would be about half as large.
    image.setPixel(0, 0, qRgba(200, 100, 50, 128));
    image.setPixel(1, 0, qRgba(0, 0, 255, 255));
    clipboard_->picture = image;
    const QByteArray bmp = bytesOf(callChannel(app_, QStringLiteral("clipboardImage")).value);
    expectBmpHeaders(bmp, 2, 1);
    // Blue, green, red, alpha of the one row.
    EXPECT_EQ(bmp.mid(54), QByteArray::fromHex("3264c880ff0000ff"));
}

// Having no picture is an ordinary answer, a null without a failure code, so the application can
// tell it from a call that went wrong.
TEST_F(DesktopChannel, ClipboardWithoutAPictureAnswersNull) {
    clipboard_->picture = QImage();
    const Reply reply = callChannel(app_, QStringLiteral("clipboardImage"));
    EXPECT_EQ(reply.answers, 1);
    EXPECT_TRUE(reply.failure.isEmpty());
    EXPECT_TRUE(reply.value.isNull());
}

TEST(BmpFile, RefusesPicturesOutsideTheBitmapLimits) {
    // Monochrome sources keep the test small; the limit counts the 32-bit block that would be sent.
    EXPECT_FALSE(bmpFileFromImage(QImage(4096, 4096, QImage::Format_Mono)));
    // 100000 × 200 pixels of four bytes are 80,000,000 bytes, more than the largest block accepted
    // below, though neither the source nor its height is large.
    EXPECT_FALSE(bmpFileFromImage(QImage(100000, 200, QImage::Format_Mono)));
    EXPECT_FALSE(bmpFileFromImage(QImage()));
    // One column less than the refused 4096 × 4096. The pixels take 4095 × 4096 × 4 = 67,092,480
    // bytes, where the refused picture would need 67,108,864.
    const std::optional<QByteArray> largest = bmpFileFromImage(QImage(4095, 4096, QImage::Format_Mono));
    ASSERT_TRUE(largest);
    EXPECT_EQ(largest->size(), 14 + 40 + 4095LL * 4096 * 4);
    // The limit applies to the picture header and the pixels. The 14-byte file header is not
    // counted, so it is taken off here.
    EXPECT_LE(largest->size() - 14, kMaxBitmapBlock);
    const std::optional<QByteArray> smallest = bmpFileFromImage(QImage(1, 1, QImage::Format_RGB32));
    ASSERT_TRUE(smallest);
    expectBmpHeaders(*smallest, 1, 1);
}

// Two kinds of target may reach the shell: web, mail and phone links, and existing files that
// really lie in the share folder. Anything else answers false without the shell being asked.
TEST_F(DesktopChannel, OpenHandsOnlyLinksAndTheApplicationsOwnCopiesToTheShell) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString outside = folder.filePath(QStringLiteral("отчёт.pdf"));
    // Opening for writing creates an empty file, and the temporary QFile closes it at the end of
    // the statement. The file has to exist, or the refusal below could be due to a missing file.
    ASSERT_TRUE(QFile(outside).open(QIODevice::WriteOnly));
    const QString copy = share_.filePath(QStringLiteral("копия 1.pdf"));
    ASSERT_TRUE(QFile(copy).open(QIODevice::WriteOnly));
    ASSERT_TRUE(QDir(share_.path()).mkpath(QStringLiteral("папка")));
    // A link inside the share folder that leads out of it.
    const QString leading = share_.filePath(QStringLiteral("ссылка.pdf"));
    // The link lies in the share folder by name but leads to the file outside, so a test of the
    // path's prefix alone would let it through.
    ASSERT_TRUE(QFile::link(outside, leading));
    // A file whose name reads like a link of another scheme, found relative to the working folder.
    ASSERT_TRUE(QDir(share_.path()).mkpath(QStringLiteral("ftp:/x")));
    // The working folder is shared by the whole process, so it is remembered here and put back
    // after the loop. The loop uses EXPECT, which does not leave the function early.
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(share_.path()));

    const struct {
        const char* name;
        EncodableValue arguments;
        bool shellAccepts;
        bool answer;
        QUrl opened;  // empty: the shell is not called
    } cases[] = {
        {"web link", args("target", QStringLiteral("https://orvel.example/a?b=1#c")), true, true,
         QUrl(QStringLiteral("https://orvel.example/a?b=1#c"))},
        {"plain web link", args("target", QStringLiteral("http://orvel.example")), true, true,
         QUrl(QStringLiteral("http://orvel.example"))},
        {"mail link", args("target", QStringLiteral("mailto:help@orvel.example")), true, true,
         QUrl(QStringLiteral("mailto:help@orvel.example"))},
        {"phone link", args("target", QStringLiteral("tel:+79990001122")), true, true,
         QUrl(QStringLiteral("tel:+79990001122"))},
        {"the shell refuses", args("target", QStringLiteral("https://orvel.example")), false, false,
         QUrl(QStringLiteral("https://orvel.example"))},
        {"a copy the application wrote", args("target", copy), true, true, QUrl::fromLocalFile(copy)},
        {"an existing file elsewhere", args("target", outside), true, false, {}},
        {"an existing folder", args("target", folder.path()), true, false, {}},
        {"the share folder itself", args("target", share_.path()), true, false, {}},
        {"a folder in the share folder", args("target", share_.filePath(QStringLiteral("папка"))), true, false, {}},
        {"a link out of the share folder", args("target", leading), true, false, {}},
        {"climbing out of the share folder",
         args("target", share_.path() + QStringLiteral("/../") + QFileInfo(folder.path()).fileName() +
                            QStringLiteral("/отчёт.pdf")),
         true,
         false,
         {}},
        {"missing copy", args("target", share_.filePath(QStringLiteral("нет.pdf"))), true, false, {}},
        {"other scheme", args("target", QStringLiteral("ftp://y")), true, false, {}},
        {"other scheme naming a file", args("target", QStringLiteral("ftp://x")), true, false, {}},
        {"file link", args("target", QStringLiteral("file:///etc/hostname")), true, false, {}},
        {"empty target", args("target", QString()), true, false, {}},
        {"no arguments", EncodableValue(), true, false, {}},
        {"target not a text", EncodableMap{{EncodableValue("target"), EncodableValue(true)}}, true, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        shell_->opened.clear();
        shell_->accepts = c.shellAccepts;
        const Reply reply = callChannel(app_, QStringLiteral("open"), c.arguments);
        EXPECT_EQ(reply.answers, 1);
        EXPECT_EQ(reply.value, EncodableValue(c.answer));
        // The answer is false both when the shell refuses and when it is not asked. The recorded
        // links tell the two apart.
        EXPECT_EQ(shell_->opened, c.opened.isEmpty() ? QList<QUrl>() : QList<QUrl>{c.opened});
    }
    QDir::setCurrent(previous);
}

// Unlike "open", these two take files and folders outside the share folder, as long as the path
// exists. The answer is then whatever the shell reports.
TEST_F(DesktopChannel, OpenWithAndRevealAskTheShellOnlyForExistingPaths) {
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("a.txt"));
    ASSERT_TRUE(QFile(file).open(QIODevice::WriteOnly));
    // `asked` is kept apart from `answer`, because a refusal by the shell and a missing path both
    // answer false. The case with the key "target" shows that a path under another key counts as
    // none.
    const struct {
        const char* method;
        const char* key;
        QString path;
        bool shellAccepts;
        bool answer;
        bool asked;
    } cases[] = {
        {"openWith", "path", file, true, true, true},
        {"openWith", "path", folder.path(), true, true, true},
        {"openWith", "path", file, false, false, true},
        {"openWith", "path", folder.filePath(QStringLiteral("missing.txt")), true, false, false},
        {"openWith", "path", QString(), true, false, false},
        {"openWith", "target", file, true, false, false},
        {"reveal", "path", file, true, true, true},
        {"reveal", "path", file, false, false, true},
        {"reveal", "path", folder.filePath(QStringLiteral("missing.txt")), true, false, false},
        {"reveal", "path", QString(), true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + c.key + " " + c.path.toStdString());
        shell_->chooserPaths.clear();
        shell_->revealed.clear();
        shell_->accepts = c.shellAccepts;
        const Reply reply = callChannel(app_, QString::fromLatin1(c.method), args(c.key, c.path));
        EXPECT_EQ(reply.answers, 1);
        EXPECT_EQ(reply.value, EncodableValue(c.answer));
        // Chooses the log of the method under test. Both branches name members, so the reference
        // is bound to the fake's own list and not to a copy.
        const QStringList& asked =
            QLatin1String(c.method) == QLatin1String("reveal") ? shell_->revealed : shell_->chooserPaths;
        EXPECT_EQ(asked, c.asked ? QStringList{c.path} : QStringList());
        EXPECT_TRUE(shell_->opened.isEmpty());
    }
}

// The reply to the application has to wait for the shell's callback, and each request gets exactly
// one answer, even if the callback never comes.
TEST_F(DesktopChannel, ASlowShellIsAnsweredWhenItFinishesOrWhenTheHostGoes) {
    QTemporaryDir folder;
    shell_->deferred = true;
    Reply chooser;
    // Called directly and not through callChannel, because the test has to go on while the request
    // is still open. Both callbacks count, so a second answer of either kind would show.
    app_.invokeMethod(
        QStringLiteral("openWith"), args("path", folder.path()),
        [&chooser](const EncodableValue& value) {
            chooser.value = value;
            ++chooser.answers;
        },
        [&chooser](std::exception_ptr) { ++chooser.answers; });
    orvel::test::spinUntil([this] { return !shell_->pending.empty(); });
    ASSERT_EQ(shell_->pending.size(), 1u);
    // A few rounds of the event loop give an answer sent too early the chance to arrive before the
    // count is checked.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(chooser.answers, 0);
    shell_->pending.front()(true);
    orvel::test::spinUntil([&chooser] { return chooser.answers > 0; });
    EXPECT_EQ(chooser.answers, 1);
    EXPECT_EQ(chooser.value, EncodableValue(true));

    // A request still open when the host shuts its channel down still gets its one answer.
    shell_->pending.clear();
    Reply reveal;
    app_.invokeMethod(
        QStringLiteral("reveal"), args("path", folder.path()), [&reveal](const EncodableValue&) { ++reveal.answers; },
        [&reveal](std::exception_ptr error) {
            // The error comes as an exception_ptr, and its code can be read only by throwing it
            // again. An exception of another type leaves `failure` empty, which the last check
            // would report.
            try {
                std::rethrow_exception(error);
            } catch (const PlatformException& e) {
                reveal.failure = e.code;
            } catch (...) {}
            ++reveal.answers;
        });
    orvel::test::spinUntil([this] { return !shell_->pending.empty(); });
    // Destroys the host while the reveal request is open. `shell_` dangles from here on, so the
    // rest of the test looks at the reply alone.
    integration_.reset();
    orvel::test::spinUntil([&reveal] { return reveal.answers > 0; });
    EXPECT_EQ(reveal.answers, 1);
    EXPECT_EQ(reveal.failure, QStringLiteral("no_reply"));
}

// Covers the two states a window has to be brought back from: never shown, and minimised.
TEST_F(DesktopChannel, FocusShowsAndRestoresTheWindow) {
    window_.resize(200, 100);
    ASSERT_FALSE(window_.isVisible());
    Reply reply = callChannel(app_, QStringLiteral("focus"));
    EXPECT_EQ(reply.value, EncodableValue(true));
    EXPECT_TRUE(window_.isVisible());

    window_.showMinimized();
    ASSERT_TRUE(window_.windowStates() & Qt::WindowMinimized);
    // An empty map is passed this time where the first call gave no arguments; the answer must be
    // the same.
    reply = callChannel(app_, QStringLiteral("focus"), EncodableMap{});
    EXPECT_EQ(reply.answers, 1);
    EXPECT_EQ(reply.value, EncodableValue(true));
    // The window state is a set of flags, so the minimised flag is tested by itself. The window
    // must lose that flag and still be visible.
    EXPECT_FALSE(window_.windowStates() & Qt::WindowMinimized);
    EXPECT_TRUE(window_.isVisible());
}

// Method names must match exactly: another case, a trailing blank or an empty name is unknown.
// "onDrop" and "pressed" exist on these channels but go from the host to the application, so the
// host must not take them as calls.
TEST_F(DesktopChannel, UnknownMethodsAnswerNotImplemented) {
    for (const char* method : {"onDrop", "Open", "clipboardfiles", "open ", "notify\n", ""}) {
        SCOPED_TRACE(method);
        const Reply reply =
            callChannel(app_, QString::fromLatin1(method), args("target", QStringLiteral("https://x.example")));
        EXPECT_EQ(reply.answers, 1);
        EXPECT_EQ(reply.failure, QStringLiteral("not implemented"));
    }
    // The arguments carried a valid web link, so a name such as "Open" or "open " handled as
    // "open" would have left a trace here.
    EXPECT_TRUE(shell_->opened.isEmpty());
    for (const char* method : {"pressed", "Register", "registerHotkey"}) {
        SCOPED_TRACE(method);
        EXPECT_EQ(callChannel(hotkeyApp_, QString::fromLatin1(method)).failure, QStringLiteral("not implemented"));
    }
}

EncodableValue notification(const QString& title, const QString& body, const QString& tag) {
    return EncodableMap{{EncodableValue("title"), EncodableValue(title)},
                        {EncodableValue("body"), EncodableValue(body)},
                        {EncodableValue("tag"), EncodableValue(tag)}};
}

// Titles are cut to 63 characters and bodies to 255, counted in code points and not in the UTF-16
// units that a QString counts.
TEST_F(DesktopChannel, NotifyCutsTitleAndBodyOnCodePoints) {
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");  // one code point, two UTF-16 units
    // 63 emoji take 126 units. A cut after 63 units would leave 31 whole emoji and half of the
    // next, which is why the cases use pairs. An empty body is replaced by one blank.
    const struct {
        const char* name;
        QString title;
        QString body;
        QString shownTitle;
        QString shownBody;
    } cases[] = {
        {"short texts stay", QStringLiteral("Новое сообщение"), QStringLiteral("Откройте Orvel"),
         QStringLiteral("Новое сообщение"), QStringLiteral("Откройте Orvel")},
        {"a 100-character title keeps 63", QString(100, QLatin1Char('t')), QStringLiteral("b"),
         QString(63, QLatin1Char('t')), QStringLiteral("b")},
        {"a 300-character body keeps 255", QStringLiteral("t"), QString(300, QChar(0x0436)), QStringLiteral("t"),
         QString(255, QChar(0x0436))},
        {"pairs count once and are never split", emoji.repeated(70), emoji.repeated(300), emoji.repeated(63),
         emoji.repeated(255)},
        {"an empty body is one blank", QStringLiteral("t"), QString(), QStringLiteral("t"), QStringLiteral(" ")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        notifier_->shown.clear();
        const Reply reply =
            callChannel(app_, QStringLiteral("notify"), notification(c.title, c.body, QStringLiteral("chat-1")));
        EXPECT_EQ(reply.answers, 1);
        EXPECT_EQ(reply.value, EncodableValue(true));
        ASSERT_EQ(notifier_->shown.size(), 1u);
        EXPECT_EQ(notifier_->shown[0].title, c.shownTitle);
        EXPECT_EQ(notifier_->shown[0].body, c.shownBody);
        EXPECT_EQ(notifier_->shown[0].tag, QStringLiteral("chat-1"));
    }
    // The last call has an empty title-independent tag and body as well; the answer false must
    // come from the notifier's own refusal.
    notifier_->accepts = false;
    EXPECT_EQ(
        callChannel(app_, QStringLiteral("notify"), notification(QStringLiteral("t"), QString(), QString())).value,
        EncodableValue(false));
}

// The click comes from the system's side, so the test fires the callback that the host has put on
// the notifier. The tag given with the notification is what lets the application find the right
// chat.
TEST_F(DesktopChannel, ANotificationClickBringsTheWindowAndTellsItsTag) {
    window_.resize(200, 100);
    ASSERT_FALSE(window_.isVisible());
    notifier_->onClick(QStringLiteral("chat-a"));
    orvel::test::spinUntil([this] { return !appCalls_.empty(); });
    ASSERT_EQ(appCalls_.size(), 1u);
    EXPECT_EQ(appCalls_[0].method, QStringLiteral("onNotificationClick"));
    EXPECT_EQ(readStringArg(appCalls_[0].arguments, "tag"), QStringLiteral("chat-a"));
    EXPECT_TRUE(window_.isVisible());
}

// The kind selects the title and the filter of the dialog. "photo" must match exactly; another
// spelling or a missing kind falls back to the dialog for files, which has no filter.
TEST_F(DesktopChannel, PickFilesShowsTheDialogOfItsKindAndSendsAtMostTwentyPaths) {
    QStringList chosen;
    for (int i = 0; i < 25; ++i) chosen << QStringLiteral("/home/u/снимок %1.png").arg(i);
    picker_->chosen = chosen;
    const QStringList photoPatterns = {QStringLiteral("*.jpg"),  QStringLiteral("*.jpeg"), QStringLiteral("*.png"),
                                       QStringLiteral("*.webp"), QStringLiteral("*.gif"),  QStringLiteral("*.heic")};
    const struct {
        EncodableValue arguments;
        QString title;
        QString filterName;
        QStringList patterns;
    } cases[] = {
        {args("kind", QStringLiteral("photo")), QStringLiteral("Фото для отправки"), QStringLiteral("Фото"),
         photoPatterns},
        {args("kind", QStringLiteral("file")), QStringLiteral("Файлы для отправки"), QString(), {}},
        {args("kind", QStringLiteral("Photo")), QStringLiteral("Файлы для отправки"), QString(), {}},
        {EncodableValue(), QStringLiteral("Файлы для отправки"), QString(), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title.toStdString() + " " + c.filterName.toStdString());
        // The fake's logs run on between calls, so they are emptied to compare the dialog of this
        // case alone.
        picker_->titles.clear();
        picker_->filterNames.clear();
        picker_->filters.clear();
        const Reply reply = callChannel(app_, QStringLiteral("pickFiles"), c.arguments);
        EXPECT_EQ(reply.answers, 1);
        EXPECT_EQ(textsOf(reply.value), chosen.mid(0, 20));
        EXPECT_EQ(picker_->titles, QStringList{c.title});
        EXPECT_EQ(picker_->filterNames, QStringList{c.filterName});
        EXPECT_EQ(picker_->filters, QList<QStringList>{c.patterns});
    }
    // A cancelled dialog must answer with an empty list and not with null, so the application can
    // read both outcomes in the same way.
    picker_->chosen.clear();
    const Reply cancelled = callChannel(app_, QStringLiteral("pickFiles"), args("kind", QStringLiteral("file")));
    ASSERT_TRUE(cancelled.value.asList());
    EXPECT_TRUE(cancelled.value.asList()->empty());
}

// "autostart" reads the system's present state, while "setAutostart" answers whether the change
// succeeded.
TEST_F(DesktopChannel, AutostartIsSetAndReadThroughTheSystem) {
    const EncodableValue on = EncodableMap{{EncodableValue("enabled"), EncodableValue(true)}};
    EXPECT_EQ(callChannel(app_, QStringLiteral("autostart")).value, EncodableValue(false));
    EXPECT_EQ(callChannel(app_, QStringLiteral("setAutostart"), on).value, EncodableValue(true));
    EXPECT_EQ(callChannel(app_, QStringLiteral("autostart")).value, EncodableValue(true));
    // Missing or not a boolean counts as false.
    for (const EncodableValue& off :
         {EncodableValue(EncodableMap{}), EncodableValue(),
          EncodableValue(EncodableMap{{EncodableValue("enabled"), EncodableValue("true")}})}) {
        // Set to on before each call, so that the state can become false only through the request
        // itself.
        autostart_->on = true;
        // True here means that switching off worked. It does not mean that autostart is on, as the
        // next line shows.
        EXPECT_EQ(callChannel(app_, QStringLiteral("setAutostart"), off).value, EncodableValue(true));
        EXPECT_FALSE(autostart_->on);
    }
    // One request for on and then three for off: each call reaches the system once, with missing
    // or wrong arguments already turned into false.
    EXPECT_EQ(autostart_->requests, (QList<bool>{true, false, false, false}));
    autostart_->works = false;
    const Reply refused = callChannel(app_, QStringLiteral("setAutostart"), on);
    EXPECT_EQ(refused.answers, 1);
    EXPECT_EQ(refused.value, EncodableValue(false));
}

EncodableValue combo(const char* key, bool ctrl, bool alt, bool shift, bool meta) {
    return EncodableMap{{EncodableValue("key"), EncodableValue(key)},
                        {EncodableValue("ctrl"), EncodableValue(ctrl)},
                        {EncodableValue("alt"), EncodableValue(alt)},
                        {EncodableValue("shift"), EncodableValue(shift)},
                        {EncodableValue("meta"), EncodableValue(meta)}};
}

// A key is one lower-case Latin letter or the word "space", which reaches the system as ' '. Space
// needs at least one modifier, so that the plain space bar is not taken away from typing.
TEST_F(DesktopChannel, HotkeyRegistrationTakesOneValidCombination) {
    // The last case holds two rules: modifiers that are not booleans count as not pressed, and a
    // letter is accepted even with no modifier left.
    const struct {
        const char* name;
        EncodableValue arguments;
        bool answer;
        char key;
        HotkeyModifiers modifiers;
    } cases[] = {
        {"ctrl+alt+k", combo("k", true, true, false, false), true, 'k', {true, true, false, false}},
        {"ctrl+alt+space", combo("space", true, false, false, false), true, ' ', {true, false, false, false}},
        {"every modifier", combo("z", true, true, true, true), true, 'z', {true, true, true, true}},
        {"shift+space", combo("space", false, false, true, false), true, ' ', {false, false, true, false}},
        {"the bare space bar", combo("space", false, false, false, false), false, 0, {}},
        {"an upper-case letter", combo("K", true, true, false, false), false, 0, {}},
        {"a digit", combo("1", true, true, false, false), false, 0, {}},
        {"two letters", combo("ab", true, true, false, false), false, 0, {}},
        {"no key", EncodableMap{{EncodableValue("ctrl"), EncodableValue(true)}}, false, 0, {}},
        {"modifiers that are not booleans",
         EncodableMap{{EncodableValue("key"), EncodableValue("o")},
                      {EncodableValue("ctrl"), EncodableValue("true")},
                      {EncodableValue("alt"), EncodableValue(int32_t(1))}},
         true,
         'o',
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every registration starts by removing the last one, even when it is refused.
        hotkey_->held = FakeHotkey::Taken{'q', {true, false, false, false}};
        const Reply reply = callChannel(hotkeyApp_, QStringLiteral("register"), c.arguments);
        EXPECT_EQ(reply.answers, 1);
        EXPECT_EQ(reply.value, EncodableValue(c.answer));
        ASSERT_EQ(hotkey_->held.has_value(), c.answer);
        // A refused combination leaves no hotkey held, so `held` is empty and must not be read
        // below.
        if (!c.answer) continue;
        EXPECT_EQ(hotkey_->held->key, c.key);
        EXPECT_EQ(hotkey_->held->modifiers.ctrl, c.modifiers.ctrl);
        EXPECT_EQ(hotkey_->held->modifiers.alt, c.modifiers.alt);
        EXPECT_EQ(hotkey_->held->modifiers.shift, c.modifiers.shift);
        EXPECT_EQ(hotkey_->held->modifiers.meta, c.modifiers.meta);
    }
    // Now the combination is valid but the system will not give it, and the answer must be false
    // as well.
    hotkey_->accepts = false;
    EXPECT_EQ(callChannel(hotkeyApp_, QStringLiteral("register"), combo("k", true, true, false, false)).value,
              EncodableValue(false));
    hotkey_->accepts = true;
    ASSERT_EQ(callChannel(hotkeyApp_, QStringLiteral("register"), combo("k", true, true, false, false)).value,
              EncodableValue(true));
    // Unregistering has no result to report, so success is a null value with an empty failure.
    const Reply unregistered = callChannel(hotkeyApp_, QStringLiteral("unregister"));
    EXPECT_EQ(unregistered.answers, 1);
    EXPECT_TRUE(unregistered.failure.isEmpty());
    EXPECT_TRUE(unregistered.value.isNull());
    EXPECT_FALSE(hotkey_->held);
}

// Starts from a minimised window, so the press has to both restore and show it.
TEST_F(DesktopChannel, APressedHotkeyBringsTheWindowAndTellsTheApplication) {
    window_.resize(200, 100);
    window_.showMinimized();
    hotkey_->onPressed();
    orvel::test::spinUntil([this] { return !hotkeyCalls_.empty(); });
    ASSERT_EQ(hotkeyCalls_.size(), 1u);
    EXPECT_EQ(hotkeyCalls_[0].method, QStringLiteral("pressed"));
    EXPECT_TRUE(window_.isVisible());
    EXPECT_FALSE(window_.windowStates() & Qt::WindowMinimized);
    // The press is told on the hotkey channel alone and must not show up on the desktop channel
    // too.
    EXPECT_TRUE(appCalls_.empty());
}

TEST(DesktopHotkey, TheHostReleasesTheHotkeyWhenItGoes) {
    // Counts releases in a variable of the test, because the object itself is gone by the time the
    // count is read.
    struct Watch : GlobalHotkey {
        bool grab(char, HotkeyModifiers) override { return true; }
        void release() override { ++*releases; }
        int* releases = nullptr;
    };
    EngineMessenger messenger;
    MethodChannel app(messenger.appSide(), QStringLiteral("orvel/hotkey"));
    int releases = 0;
    {
        DesktopPlatform platform;
        auto watch = std::make_unique<Watch>();
        watch->releases = &releases;
        platform.hotkey = std::move(watch);
        // Runs with no window and with just the hotkey service filled in, which is enough for the
        // hotkey channel to work.
        DesktopIntegration integration(nullptr, messenger.hostSide(), std::move(platform));
        ASSERT_EQ(callChannel(app, QStringLiteral("register"), combo("k", true, true, false, false)).value,
                  EncodableValue(true));
        // Registering also releases whatever was held before, so the count starts again here and
        // what remains is the release made on destruction.
        releases = 0;
    }
    EXPECT_EQ(releases, 1);
}

// The tray and the hotkey may be delivered after the host has started. Until then hotkey calls are
// kept back, and afterwards they run in the order in which they came.
TEST(DesktopHotkey, CallsBeforeALateHotkeyWaitForItAndAreAnsweredInTheirOrder) {
    EngineMessenger messenger;
    MethodChannel app(messenger.appSide(), QStringLiteral("orvel/hotkey"));
    MethodChannel desktop(messenger.appSide(), QStringLiteral("orvel/desktop"));
    DesktopPlatform platform;
    // Tells the host that a hotkey is still to come, so it keeps the calls open instead of
    // answering them without one.
    platform.trayAndHotkeyLater = true;
    DesktopIntegration integration(nullptr, messenger.hostSide(), std::move(platform));
    QStringList answers;
    // Adds one entry for each answer, in order of arrival, so the list shows both order and
    // result. `name` is captured by value because the callbacks run after this function has
    // returned; `answers` belongs to the test and is captured by reference.
    auto call = [&](const char* method, const EncodableValue& arguments, const QString& name) {
        app.invokeMethod(
            QString::fromLatin1(method), arguments,
            [&answers, name](const EncodableValue& value) {
                answers << name + (value.isNull()                  ? QStringLiteral(" done")
                                   : value == EncodableValue(true) ? QStringLiteral(" taken")
                                                                   : QStringLiteral(" refused"));
            },
            [&answers, name](std::exception_ptr) { answers << name + QStringLiteral(" failed"); });
    };
    call("register", combo("k", true, true, false, false), QStringLiteral("k"));
    call("unregister", {}, QStringLiteral("off"));
    call("register", combo("j", true, false, false, false), QStringLiteral("j"));
    // Calls arrive in their order: once a later one is answered, the three are with the host.
    EXPECT_EQ(callChannel(desktop, QStringLiteral("noSuchMethod")).failure, QStringLiteral("not implemented"));
    EXPECT_TRUE(answers.isEmpty()) << answers.join(u',').toStdString();
    EXPECT_FALSE(integration.trayVisible());

    auto hotkey = std::make_unique<FakeHotkey>();
    // Taken before the hotkey is handed over, so the test can look at it while the integration
    // owns it.
    FakeHotkey* held = hotkey.get();
    integration.addTrayAndHotkey(std::make_unique<FakeTray>(), std::move(hotkey));
    ASSERT_TRUE(orvel::test::spinUntil([&] { return answers.size() >= 3; }, 10000));
    // "j taken" must come last. If the unregister call ran out of turn, it could remove the hotkey
    // that the application asked for last.
    EXPECT_EQ(answers, (QStringList{QStringLiteral("k taken"), QStringLiteral("off done"), QStringLiteral("j taken")}));
    // "k" and "j" were each grabbed once, so the waiting calls were really carried out and the
    // earlier one was not skipped as outdated.
    EXPECT_EQ(held->grabs, 2);
    ASSERT_TRUE(held->held);
    EXPECT_EQ(held->held->key, 'j');
    EXPECT_TRUE(integration.trayVisible());

    // A second delivery changes nothing: the first hotkey stays.
    integration.addTrayAndHotkey(nullptr, std::make_unique<FakeHotkey>());
    EXPECT_TRUE(integration.trayVisible());
    EXPECT_EQ(callChannel(app, QStringLiteral("register"), combo("m", true, true, false, false)).value,
              EncodableValue(true));
    // `held` points to the first hotkey. Finding 'm' in it shows that the registration did not go
    // to the one delivered second.
    EXPECT_EQ(held->held->key, 'm');
}

// If the host goes before the hotkey is delivered, the waiting call must still end, so the
// application is not left waiting for a reply.
TEST(DesktopHotkey, CallsWaitingForALateHotkeyAreAnsweredWhenTheHostGoes) {
    EngineMessenger messenger;
    MethodChannel app(messenger.appSide(), QStringLiteral("orvel/hotkey"));
    MethodChannel desktop(messenger.appSide(), QStringLiteral("orvel/desktop"));
    int answers = 0;
    {
        DesktopPlatform platform;
        platform.trayAndHotkeyLater = true;
        DesktopIntegration integration(nullptr, messenger.hostSide(), std::move(platform));
        // Success and failure are counted alike: what matters is that one answer comes, not which.
        app.invokeMethod(
            QStringLiteral("register"), combo("k", true, true, false, false),
            [&answers](const EncodableValue&) { ++answers; }, [&answers](std::exception_ptr) { ++answers; });
        // As above, an answer to this later call shows that the registration has already reached
        // the host and is waiting there.
        EXPECT_EQ(callChannel(desktop, QStringLiteral("noSuchMethod")).failure, QStringLiteral("not implemented"));
        EXPECT_EQ(answers, 0);
    }
    EXPECT_TRUE(orvel::test::spinUntil([&] { return answers > 0; }, 10000));
    EXPECT_EQ(answers, 1);
}

// The two menu actions are kept apart: opening shows the window without quitting, and quitting
// runs the callback given to the integration once.
TEST_F(DesktopChannel, TheTrayOpensTheWindowAndQuits) {
    window_.resize(200, 100);
    ASSERT_FALSE(window_.isVisible());
    tray_->onOpen();
    EXPECT_TRUE(window_.isVisible());
    EXPECT_EQ(quits_, 0);
    tray_->onQuit();
    EXPECT_EQ(quits_, 1);
    EXPECT_TRUE(integration_->trayVisible());
    // The tray is hidden after the host has already reported it as visible, so a remembered answer
    // would fail here.
    tray_->visible = false;
    EXPECT_FALSE(integration_->trayVisible());
}

// Uses the program's real tray, whose menu is not handed out and has to be found among the
// application's windows.
TEST(SystemTray, ItsMenuOpensTheWindowAndQuits) {
    // A menu without a parent is a top-level widget, so the tray's menu is the one that appears
    // between this list and the next. Menus left by other tests are passed over in that way.
    const QList<QWidget*> before = QApplication::topLevelWidgets();
    QtTray tray{QIcon()};
    int opened = 0;
    int quits = 0;
    tray.onOpen = [&opened] { ++opened; };
    tray.onQuit = [&quits] { ++quits; };
    QMenu* menu = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (!before.contains(widget) && qobject_cast<QMenu*>(widget)) menu = qobject_cast<QMenu*>(widget);
    ASSERT_TRUE(menu);
    const QList<QAction*> items = menu->actions();
    // Three entries, because the separator between the two commands is an action too.
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0]->text(), QStringLiteral("Открыть Orvel"));
    EXPECT_TRUE(items[1]->isSeparator());
    EXPECT_EQ(items[2]->text(), QStringLiteral("Выйти"));
    items[0]->trigger();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(quits, 0);
    items[2]->trigger();
    EXPECT_EQ(quits, 1);
    // The offscreen platform has no tray to show the icon in.
    EXPECT_FALSE(tray.isVisible());
}

// Sends the drag events straight to the window, so the real drop target is tested without a
// desktop or a pointer.
TEST_F(DesktopChannel, FilesDroppedOnTheWindowArriveAsTheirFirstTwentyPaths) {
    QList<QUrl> urls = {QUrl(QStringLiteral("https://orvel.example/page"))};
    QStringList expected;
    for (int i = 0; i < 25; ++i) {
        const QString path = QStringLiteral("/home/u/файл %1.txt").arg(i);
        urls << QUrl::fromLocalFile(path);
        if (i < 20) expected << path;
    }
    // The folder comes after twenty-five files, so it falls beyond the limit of twenty and is not
    // in the expected list.
    urls << QUrl::fromLocalFile(QStringLiteral("/home/u/папка"));
    QMimeData data;
    data.setUrls(urls);
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window_, &enter);
    // Accepting the entering drag matters in real use: Qt delivers the drop to a target that has
    // accepted the drag.
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window_, &drop);
    EXPECT_TRUE(drop.isAccepted());
    orvel::test::spinUntil([this] { return !appCalls_.empty(); });
    ASSERT_EQ(appCalls_.size(), 1u);
    EXPECT_EQ(appCalls_[0].method, QStringLiteral("onDrop"));
    const EncodableValue* paths = appCalls_[0].arguments.find("paths");
    ASSERT_TRUE(paths);
    EXPECT_EQ(textsOf(*paths), expected);

    // A drag without files is left to the window's content.
    QMimeData text;
    text.setText(QStringLiteral("привет"));
    QDropEvent textDrop(QPointF(5, 5), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    textDrop.ignore();
    QCoreApplication::sendEvent(&window_, &textDrop);
    // There is no arrival to wait for, so the event loop runs a few rounds to let a wrong message
    // come through. The count then still shows just the first drop.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(appCalls_.size(), 1u);
}

// Once the host is gone a call is answered as not implemented, so the application gets a reply and
// does not wait for one that cannot come.
TEST_F(DesktopChannel, AfterTheHostGoesTheChannelHasNoHandler) {
    integration_.reset();
    EXPECT_EQ(callChannel(app_, QStringLiteral("clipboardFiles")).failure, QStringLiteral("not implemented"));
}

// The argument readers never fail: a missing key, a value of another type or arguments that are
// not a map give an empty text or false.
TEST(DesktopArguments, ReadTextsAndBooleansOnlyFromMaps) {
    const EncodableValue map = EncodableMap{
        {EncodableValue("s"), EncodableValue("привет")},  {EncodableValue("yes"), EncodableValue(true)},
        {EncodableValue("no"), EncodableValue(false)},    {EncodableValue("one"), EncodableValue(int32_t(1))},
        {EncodableValue("word"), EncodableValue("true")}, {EncodableValue(int32_t(7)), EncodableValue("numbered")}};
    // Types are not converted. The number 1 and the text "true" are not a true flag, and the key
    // "7" does not find the entry whose key is the number 7.
    const struct {
        EncodableValue arguments;
        const char* key;
        QString text;
        bool flag;
    } cases[] = {
        {map, "s", QStringLiteral("привет"), false},
        {map, "yes", QString(), true},
        {map, "no", QString(), false},
        {map, "one", QString(), false},
        {map, "word", QStringLiteral("true"), false},
        {map, "missing", QString(), false},
        {map, "7", QString(), false},
        {EncodableValue("s"), "s", QString(), false},
        {EncodableValue(true), "yes", QString(), false},
        {EncodableList{EncodableValue("s"), EncodableValue(true)}, "s", QString(), false},
        {EncodableValue(), "s", QString(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(readStringArg(c.arguments, c.key), c.text);
        EXPECT_EQ(readBoolArg(c.arguments, c.key), c.flag);
    }
}

// The program's own clipboard reader on the platform's real clipboard.
class SystemClipboardChannel : public ::testing::Test {
protected:
    // Only the clipboard service is supplied and there is no window; the two clipboard methods
    // need neither.
    SystemClipboardChannel() {
        DesktopPlatform platform;
        platform.clipboard = std::make_unique<QtClipboardReader>();
        integration_ = std::make_unique<DesktopIntegration>(nullptr, messenger_.hostSide(), std::move(platform));
    }
    // The clipboard is shared by the whole process, so it is emptied to keep one test's contents
    // out of the next.
    ~SystemClipboardChannel() override { QGuiApplication::clipboard()->clear(); }

    EngineMessenger messenger_;
    MethodChannel app_{messenger_.appSide(), QStringLiteral("orvel/desktop")};
    std::unique_ptr<DesktopIntegration> integration_;
};

// The same checks as with the fake, now with the picture passing through the real clipboard and
// the program's own reader.
TEST_F(SystemClipboardChannel, CopiedPictureArrivesAsABmpFile) {
    QImage picture = patternImage(QImage::Format_ARGB32);
    QGuiApplication::clipboard()->setImage(picture);
    const Reply reply = callChannel(app_, QStringLiteral("clipboardImage"));
    EXPECT_EQ(reply.answers, 1);
    const QByteArray bmp = bytesOf(reply.value);
    expectBmpHeaders(bmp, 5, 3);
    expectSamePixels(QImage::fromData(bmp, "BMP"), picture);
    // A picture is not a file list.
    EXPECT_EQ(textsOf(callChannel(app_, QStringLiteral("clipboardFiles")).value), QStringList());
}

TEST_F(SystemClipboardChannel, CopiedFilesArriveAsTheirFirstTwentyPaths) {
    QList<QUrl> urls = {QUrl(QStringLiteral("https://orvel.example/page"))};
    QStringList expected;
    for (int i = 0; i < 25; ++i) {
        const QString path = QStringLiteral("/srv/файлы/%1 копия.txt").arg(i);
        urls << QUrl::fromLocalFile(path);
        if (i < 20) expected << path;
    }
    // Allocated without an owner on purpose: setMimeData takes ownership, so the test must neither
    // delete it nor use a local object.
    auto* data = new QMimeData;
    data->setUrls(urls);
    QGuiApplication::clipboard()->setMimeData(data);
    const Reply files = callChannel(app_, QStringLiteral("clipboardFiles"));
    EXPECT_EQ(files.answers, 1);
    EXPECT_EQ(textsOf(files.value), expected);
    // Copied files are not a picture, even though a file may hold one, so the answer is null.
    EXPECT_TRUE(callChannel(app_, QStringLiteral("clipboardImage")).value.isNull());

    // After clearing, both methods must give their empty answers, which shows that nothing from
    // the earlier copy is remembered.
    QGuiApplication::clipboard()->clear();
    EXPECT_EQ(textsOf(callChannel(app_, QStringLiteral("clipboardFiles")).value), QStringList());
    EXPECT_TRUE(callChannel(app_, QStringLiteral("clipboardImage")).value.isNull());
}

}  // namespace
