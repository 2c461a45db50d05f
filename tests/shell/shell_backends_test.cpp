#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

#include "OnboardingQmlSupport.h"
#include "design/motion/MotionPolicy.h"
#include "design/theme/OrvelTheme.h"
#include "support/Requirement.h"
#include "support/XvfbServer.h"

namespace orvel::shell {
namespace {

// The screens compared, each on the backdrop of one theme kind (both backdrop paths of each scene
// graph), in a small window.
struct GrabbedScreen {
    const char* name;
    int kind;  // OrvelThemeKind
    const char* body;
    const char* tapFirst;  // pressed before the grab, or null
};
const GrabbedScreen kScreens[] = {
    {"hello-day", int(design::OrvelThemeKind::day), "HelloScreen { anchors.fill: parent }", nullptr},
    {"hello-last-step-dark", int(design::OrvelThemeKind::dark), "HelloScreen { anchors.fill: parent }", "skip"},
    {"welcome-warm", int(design::OrvelThemeKind::warm), "WelcomeScreen { anchors.fill: parent }", nullptr},
};
constexpr QSize kWindow(360, 640);
const char* const kGrabFolder = "ORVEL_GRAB_FOLDER";

// Not a test of its own (disabled, so no run lists it): the child that the comparison below starts
// with --gtest_also_run_disabled_tests. Grabs each screen under the scene graph that
// QT_QUICK_BACKEND or QSG_RHI_BACKEND names into the folder ORVEL_GRAB_FOLDER names.
class ScreenGrab : public test::ShellScreen {};

TEST_F(ScreenGrab, DISABLED_WritesTheMainScreens) {
    const QString folder = qEnvironmentVariable(kGrabFolder);
    ASSERT_FALSE(folder.isEmpty()) << "started without " << kGrabFolder;
    // Every screen at its resting picture at once: no appearing motion is caught halfway.
    design::MotionPolicy::instance().setReduced(true);
    for (const GrabbedScreen& screen : kScreens) {
        design::OrvelTheme::instance()->setKindIndex(screen.kind);
        const QByteArray body = "import Orvel.Design\nSceneBackdrop { kind: " + QByteArray::number(screen.kind) +
                                "; live: false\n" + screen.body + "\n}";
        ASSERT_TRUE(show(body, {}, kWindow)) << screen.name;
        const bool opengl = qEnvironmentVariable("QSG_RHI_BACKEND") == QLatin1String("opengl");
        ASSERT_EQ(window->rendererInterface()->graphicsApi(),
                  opengl ? QSGRendererInterface::OpenGL : QSGRendererInterface::Software);
        if (screen.tapFirst) tap(screen.tapFirst);
        run(500);
        const QImage grab = window->grabWindow();
        ASSERT_FALSE(grab.isNull()) << screen.name;
        ASSERT_TRUE(grab.save(QDir(folder).filePath(QString::fromLatin1(screen.name) + QStringLiteral(".png"))));
        closeScene();
    }
}

// The two scene graphs rasterise text differently (native glyphs, distance fields), so pictures are
// compared as means of 8 x 8 blocks: per block the largest difference of a channel's mean.
std::vector<double> blockDifferences(const QImage& a, const QImage& b) {
    constexpr int kBlock = 8;
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    std::vector<double> blocks;
    for (int top = 0; top + kBlock <= x.height(); top += kBlock) {
        for (int left = 0; left + kBlock <= x.width(); left += kBlock) {
            int sums[3] = {0, 0, 0};
            for (int row = top; row < top + kBlock; ++row) {
                const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
                const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
                for (int col = left; col < left + kBlock; ++col) {
                    sums[0] += qRed(p[col]) - qRed(q[col]);
                    sums[1] += qGreen(p[col]) - qGreen(q[col]);
                    sums[2] += qBlue(p[col]) - qBlue(q[col]);
                }
            }
            blocks.push_back(std::max({std::abs(sums[0]), std::abs(sums[1]), std::abs(sums[2])}) /
                             double(kBlock * kBlock));
        }
    }
    return blocks;
}

TEST(SceneGraphs, MainScreensLookTheSameInSoftwareAndOpenGl) {
    ORVEL_REQUIRE(test::XvfbServer::installed(), "Xvfb is not installed (package xvfb)");
    test::XvfbServer x;
    ASSERT_FALSE(x.display().isEmpty());
    QTemporaryDir folder;
    for (const char* backend : {"software", "opengl"}) {
        ASSERT_TRUE(QDir(folder.path()).mkdir(QString::fromLatin1(backend)));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("DISPLAY"), x.display());
        env.remove(QStringLiteral("QT_QUICK_BACKEND"));
        env.remove(QStringLiteral("QSG_RHI_BACKEND"));
        if (QLatin1String(backend) == QLatin1String("software"))
            env.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
        else
            env.insert(QStringLiteral("QSG_RHI_BACKEND"), QStringLiteral("opengl"));
        env.insert(QStringLiteral("LIBGL_ALWAYS_SOFTWARE"), QStringLiteral("1"));
        env.insert(QString::fromLatin1(kGrabFolder), QDir(folder.path()).filePath(QString::fromLatin1(backend)));
        QProcess child;
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=ScreenGrab.*"), QStringLiteral("--gtest_also_run_disabled_tests")});
        ASSERT_TRUE(child.waitForFinished(60000));
        const QString log = QString::fromUtf8(child.readAll());
        ASSERT_EQ(child.exitCode(), 0) << backend << ":\n" << log.toStdString();
        ASSERT_TRUE(log.contains(QStringLiteral("[  PASSED  ] 1 test"))) << log.toStdString();
    }
    for (const GrabbedScreen& screen : kScreens) {
        const QString file = QString::fromLatin1(screen.name) + QStringLiteral(".png");
        const QImage software(QDir(folder.path()).filePath(QStringLiteral("software/") + file));
        const QImage opengl(QDir(folder.path()).filePath(QStringLiteral("opengl/") + file));
        ASSERT_EQ(software.size(), kWindow) << screen.name;
        ASSERT_EQ(opengl.size(), kWindow) << screen.name;
        // Text edges move a block by up to about 20 levels; a layer, a colour or an item that one
        // scene graph draws differently moves whole areas.
        const std::vector<double> blocks = blockDifferences(software, opengl);
        const double largest = *std::max_element(blocks.begin(), blocks.end());
        const auto apart = std::count_if(blocks.begin(), blocks.end(), [](double d) { return d > 6; });
        EXPECT_LE(largest, 28) << screen.name;
        EXPECT_LE(double(apart), 0.08 * double(blocks.size()))
            << screen.name << ": " << apart << " of " << blocks.size() << " blocks differ by more than 6 levels";
    }
}

}  // namespace
}  // namespace orvel::shell
