#include <QBuffer>
#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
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
#include "support/ChannelCall.h"
#include "support/FakeTime.h"

namespace {

using namespace orvel::engine;
using namespace orvel::host;

using Reply = orvel::test::ChannelReply;
using orvel::test::callChannel;

EncodableValue args(const char* key, const QString& value) { return EncodableMap{{EncodableValue(key), EncodableValue(value)}}; }

QStringList textsOf(const EncodableValue& value) {
    QStringList texts;
    if (const EncodableList* list = value.asList())
        for (const EncodableValue& item : *list) texts << item.asString().value_or(QStringLiteral("<not a text>"));
    return texts;
}

QByteArray bytesOf(const EncodableValue& value) {
    const auto* bytes = value.getIf<std::vector<uint8_t>>();
    return bytes ? QByteArray(reinterpret_cast<const char*>(bytes->data()), qsizetype(bytes->size())) : QByteArray();
}

quint32 u32At(const QByteArray& bytes, int at) { return qFromLittleEndian<quint32>(bytes.constData() + at); }
qint32 i32At(const QByteArray& bytes, int at) { return qFromLittleEndian<qint32>(bytes.constData() + at); }
quint16 u16At(const QByteArray& bytes, int at) { return qFromLittleEndian<quint16>(bytes.constData() + at); }

class FakeClipboard : public ClipboardReader {
public:
    QList<QUrl> urls() override { return urlList; }
    QImage image() override { return picture; }
    QList<QUrl> urlList;
    QImage picture;
};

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
    void finish(Done done) {
        if (deferred) pending.push_back(std::move(done));
        else done(accepts);
    }

    bool accepts = true;
    bool deferred = false;
    QList<QUrl> opened;
    QStringList chooserPaths;
    QStringList revealed;
    std::vector<Done> pending;
};

QImage patternImage(QImage::Format format) {
    // Every pixel differs, so a flipped or shifted row shows.
    QImage image(5, 3, format);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, qRgb(40 * x, 80 * y, 200 - 10 * x - 20 * y));
    return image;
}

void expectSamePixels(const QImage& decoded, const QImage& original) {
    ASSERT_EQ(decoded.size(), original.size());
    for (int y = 0; y < original.height(); ++y)
        for (int x = 0; x < original.width(); ++x)
            EXPECT_EQ(QColor(decoded.pixel(x, y)).rgb(), QColor(original.pixel(x, y)).rgb()) << x << "," << y;
}

// Checks the headers of a 32-bit BMP file for a picture of `width` × `height`.
void expectBmpHeaders(const QByteArray& bmp, int width, int height) {
    ASSERT_GE(bmp.size(), 54);
    EXPECT_EQ(bmp.left(2), QByteArray("BM"));
    EXPECT_EQ(u32At(bmp, 2), quint32(bmp.size()));
    EXPECT_EQ(u32At(bmp, 6), 0u);  // both reserved words
    EXPECT_EQ(u32At(bmp, 10), 54u);
    EXPECT_EQ(u32At(bmp, 14), 40u);
    EXPECT_EQ(i32At(bmp, 18), width);
    EXPECT_EQ(i32At(bmp, 22), height);
    EXPECT_EQ(u16At(bmp, 26), 1);
    EXPECT_EQ(u16At(bmp, 28), 32);
    EXPECT_EQ(u32At(bmp, 30), 0u);  // no compression, so no colour masks before the pixels
    EXPECT_EQ(u32At(bmp, 46), 0u);  // no colour table
    EXPECT_EQ(bmp.size(), 54 + width * height * 4);
}

class DesktopChannel : public ::testing::Test {
protected:
    DesktopChannel() {
        auto clipboard = std::make_unique<FakeClipboard>();
        auto shell = std::make_unique<FakeShell>();
        clipboard_ = clipboard.get();
        shell_ = shell.get();
        integration_ = std::make_unique<DesktopIntegration>(&window_, messenger_.hostSide(),
                                                            DesktopPlatform{std::move(clipboard), std::move(shell)});
    }

    EngineMessenger messenger_;
    QWindow window_;
    MethodChannel app_{messenger_.appSide(), QStringLiteral("orvel/desktop")};
    FakeClipboard* clipboard_ = nullptr;
    FakeShell* shell_ = nullptr;
    std::unique_ptr<DesktopIntegration> integration_;
};

TEST_F(DesktopChannel, ClipboardFilesSendsTheFirstTwentyLocalPaths) {
    QList<QUrl> twentyFive;
    QStringList firstTwenty;
    for (int i = 0; i < 25; ++i) {
        const QString path = QStringLiteral("/home/u/фото %1.jpg").arg(i);
        twentyFive << QUrl::fromLocalFile(path);
        if (i < 20) firstTwenty << path;
    }
    QList<QUrl> linksFirst = {QUrl(QStringLiteral("https://orvel.example/a.png")),
                              QUrl(QStringLiteral("mailto:a@orvel.example"))};
    linksFirst += twentyFive;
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
        ASSERT_TRUE(reply.value.asList());
        EXPECT_EQ(textsOf(reply.value), c.paths);
    }
}

TEST_F(DesktopChannel, ClipboardImageIsA32BitBmpThatDecodesToThePicture) {
    for (const QImage::Format format : {QImage::Format_ARGB32, QImage::Format_RGB32, QImage::Format_RGB888,
                                        QImage::Format_ARGB32_Premultiplied, QImage::Format_Indexed8}) {
        SCOPED_TRACE(int(format));
        clipboard_->picture = patternImage(QImage::Format_RGB32).convertToFormat(format);
        const Reply reply = callChannel(app_, QStringLiteral("clipboardImage"));
        EXPECT_EQ(reply.answers, 1);
        const QByteArray bmp = bytesOf(reply.value);
        expectBmpHeaders(bmp, 5, 3);
        expectSamePixels(QImage::fromData(bmp, "BMP"), clipboard_->picture);
    }
}

TEST_F(DesktopChannel, ClipboardImageRowsAreBlueGreenRedAndAlpha) {
    QImage image(2, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgba(200, 100, 50, 128));
    image.setPixel(1, 0, qRgba(0, 0, 255, 255));
    clipboard_->picture = image;
    const QByteArray bmp = bytesOf(callChannel(app_, QStringLiteral("clipboardImage")).value);
    expectBmpHeaders(bmp, 2, 1);
    // Blue, green, red, alpha of the one row.
    EXPECT_EQ(bmp.mid(54), QByteArray::fromHex("3264c880ff0000ff"));
}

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
    EXPECT_FALSE(bmpFileFromImage(QImage(100000, 200, QImage::Format_Mono)));
    EXPECT_FALSE(bmpFileFromImage(QImage()));
    const std::optional<QByteArray> largest = bmpFileFromImage(QImage(4095, 4096, QImage::Format_Mono));
    ASSERT_TRUE(largest);
    EXPECT_EQ(largest->size(), 14 + 40 + 4095LL * 4096 * 4);
    EXPECT_LE(largest->size() - 14, kMaxBitmapBlock);
    const std::optional<QByteArray> smallest = bmpFileFromImage(QImage(1, 1, QImage::Format_RGB32));
    ASSERT_TRUE(smallest);
    expectBmpHeaders(*smallest, 1, 1);
}

TEST_F(DesktopChannel, OpenHandsOnlyLinksAndExistingFilesToTheShell) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString file = folder.filePath(QStringLiteral("отчёт.pdf"));
    ASSERT_TRUE(QFile(file).open(QIODevice::WriteOnly));
    // A file whose name reads like a link of another scheme, found relative to the working folder.
    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("ftp:/x")));
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(folder.path()));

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
        {"existing file", args("target", file), true, true, QUrl::fromLocalFile(file)},
        {"existing folder", args("target", folder.path()), true, true, QUrl::fromLocalFile(folder.path())},
        {"missing file", args("target", folder.filePath(QStringLiteral("нет.pdf"))), true, false, {}},
        {"other scheme", args("target", QStringLiteral("ftp://y")), true, false, {}},
        {"other scheme naming a file", args("target", QStringLiteral("ftp://x")), true, true,
         QUrl::fromLocalFile(folder.filePath(QStringLiteral("ftp:/x")))},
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
        EXPECT_EQ(shell_->opened, c.opened.isEmpty() ? QList<QUrl>() : QList<QUrl>{c.opened});
    }
    QDir::setCurrent(previous);
}

TEST_F(DesktopChannel, OpenWithAndRevealAskTheShellOnlyForExistingPaths) {
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("a.txt"));
    ASSERT_TRUE(QFile(file).open(QIODevice::WriteOnly));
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
        const QStringList& asked = QLatin1String(c.method) == QLatin1String("reveal") ? shell_->revealed : shell_->chooserPaths;
        EXPECT_EQ(asked, c.asked ? QStringList{c.path} : QStringList());
        EXPECT_TRUE(shell_->opened.isEmpty());
    }
}

TEST_F(DesktopChannel, ASlowShellIsAnsweredWhenItFinishesOrWhenTheHostGoes) {
    QTemporaryDir folder;
    shell_->deferred = true;
    Reply chooser;
    app_.invokeMethod(
        QStringLiteral("openWith"), args("path", folder.path()),
        [&chooser](const EncodableValue& value) {
            chooser.value = value;
            ++chooser.answers;
        },
        [&chooser](std::exception_ptr) { ++chooser.answers; });
    orvel::test::spinUntil([this] { return !shell_->pending.empty(); });
    ASSERT_EQ(shell_->pending.size(), 1u);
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
            try {
                std::rethrow_exception(error);
            } catch (const PlatformException& e) {
                reveal.failure = e.code;
            } catch (...) {
            }
            ++reveal.answers;
        });
    orvel::test::spinUntil([this] { return !shell_->pending.empty(); });
    integration_.reset();
    orvel::test::spinUntil([&reveal] { return reveal.answers > 0; });
    EXPECT_EQ(reveal.answers, 1);
    EXPECT_EQ(reveal.failure, QStringLiteral("no_reply"));
}

TEST_F(DesktopChannel, FocusShowsAndRestoresTheWindow) {
    window_.resize(200, 100);
    ASSERT_FALSE(window_.isVisible());
    Reply reply = callChannel(app_, QStringLiteral("focus"));
    EXPECT_EQ(reply.value, EncodableValue(true));
    EXPECT_TRUE(window_.isVisible());

    window_.showMinimized();
    ASSERT_TRUE(window_.windowStates() & Qt::WindowMinimized);
    reply = callChannel(app_, QStringLiteral("focus"), EncodableMap{});
    EXPECT_EQ(reply.answers, 1);
    EXPECT_EQ(reply.value, EncodableValue(true));
    EXPECT_FALSE(window_.windowStates() & Qt::WindowMinimized);
    EXPECT_TRUE(window_.isVisible());
}

TEST_F(DesktopChannel, MethodsThisHostDoesNotServeAnswerNotImplemented) {
    for (const char* method : {"notify", "pickFiles", "autostart", "setAutostart", "onDrop", "Open", "clipboardfiles",
                               "open ", ""}) {
        SCOPED_TRACE(method);
        const Reply reply = callChannel(app_, QString::fromLatin1(method), args("target", QStringLiteral("https://x.example")));
        EXPECT_EQ(reply.answers, 1);
        EXPECT_EQ(reply.failure, QStringLiteral("not implemented"));
    }
    EXPECT_TRUE(shell_->opened.isEmpty());
}

TEST_F(DesktopChannel, AfterTheHostGoesTheChannelHasNoHandler) {
    integration_.reset();
    EXPECT_EQ(callChannel(app_, QStringLiteral("clipboardFiles")).failure, QStringLiteral("not implemented"));
}

TEST(DesktopArguments, ReadTextsAndBooleansOnlyFromMaps) {
    const EncodableValue map = EncodableMap{{EncodableValue("s"), EncodableValue("привет")},
                                            {EncodableValue("yes"), EncodableValue(true)},
                                            {EncodableValue("no"), EncodableValue(false)},
                                            {EncodableValue("one"), EncodableValue(int32_t(1))},
                                            {EncodableValue("word"), EncodableValue("true")},
                                            {EncodableValue(int32_t(7)), EncodableValue("numbered")}};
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
    SystemClipboardChannel() {
        integration_ = std::make_unique<DesktopIntegration>(
            nullptr, messenger_.hostSide(), DesktopPlatform{std::make_unique<QtClipboardReader>(), std::make_unique<FakeShell>()});
    }
    ~SystemClipboardChannel() override { QGuiApplication::clipboard()->clear(); }

    EngineMessenger messenger_;
    MethodChannel app_{messenger_.appSide(), QStringLiteral("orvel/desktop")};
    std::unique_ptr<DesktopIntegration> integration_;
};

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
    auto* data = new QMimeData;
    data->setUrls(urls);
    QGuiApplication::clipboard()->setMimeData(data);
    const Reply files = callChannel(app_, QStringLiteral("clipboardFiles"));
    EXPECT_EQ(files.answers, 1);
    EXPECT_EQ(textsOf(files.value), expected);
    EXPECT_TRUE(callChannel(app_, QStringLiteral("clipboardImage")).value.isNull());

    QGuiApplication::clipboard()->clear();
    EXPECT_EQ(textsOf(callChannel(app_, QStringLiteral("clipboardFiles")).value), QStringList());
    EXPECT_TRUE(callChannel(app_, QStringLiteral("clipboardImage")).value.isNull());
}

}  // namespace
