/*
 * Renders a QML page made of the kit's components to an image. kitGalleryQml supplies the page's
 * source; kitSheet switches the shared theme, builds the page in an engine of its own, shows it in
 * a window, lets the event loop run for a moment, grabs the window and puts the theme back. A
 * QGuiApplication must exist, and calls belong on its thread, one after another, because the theme
 * is shared by the whole process.
 */
#include "KitGallery.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QThread>
#include <memory>

#include "design/DesignQmlTypes.h"
#include "design/theme/OrvelTheme.h"

namespace orvel::gallery {

using namespace design;

// The page's width and height decide the size of the sheet, since kitSheet sizes its window from
// them; new sections need a larger height. The snack raised on completion is the one kitSheet
// waits for. Items with an objectName can be looked up with findChild, so renaming one breaks such
// lookups. The text must stay UTF-8, and must not contain a closing parenthesis directly followed
// by a double quote, which would end the raw string.
QByteArray kitGalleryQml() {
    return R"(
import QtQuick
import Orvel.Design

Rectangle {
    id: page
    width: 420
    height: 1240
    color: Theme.colors.pageBackground

    SnackHost {
        anchors.fill: parent
        Column {
            id: column
            width: parent.width
            SectionLabel { text: "Кнопки" }
            PrimaryButton { objectName: "primary"; width: parent.width; label: "Войти"; icon: "key"; action: function() {} }
            PrimaryButton { objectName: "busy"; width: parent.width; label: "Войти"; busy: true; action: function() {} }
            PrimaryButton { objectName: "disabled"; width: parent.width; label: "Продолжить" }
            Row {
                x: 8
                spacing: 16
                LinkButton { objectName: "link"; label: "Пригласить"; action: function() {} }
                LinkButton { objectName: "secondaryLink"; label: "Позже"; secondary: true; action: function() {} }
            }
            SectionLabel { text: "Строки и карточки" }
            GroupedCard {
                objectName: "card"
                width: parent.width
                ListRow { title: "Язык"; icon: "globe"; value: "Русский"; chevron: true; action: function() {} }
                ListRow { title: "Тема"; icon: "moon"; subtitle: "Следует за системой"; trailing: Component { SelectedTick {} } }
                ListRow { title: "Уведомления"; icon: "bell"; chevron: true; action: function() {} }
            }
            SectionLabel { text: "Страницы и формы" }
            BackLink { objectName: "backLink"; place: "Настройки"; action: function() {} }
            PageTitle { objectName: "title"; width: parent.width; text: "Профиль" }
            Item { width: 1; height: 8 }
            FormTextField { objectName: "field"; x: 16; width: parent.width - 32; label: "Телефон"; prefix: "+7"; keyboardType: "phone"; text: "900 123-45-67" }
            Item { width: 1; height: 8 }
            BulletLine { objectName: "bullet"; x: 20; width: parent.width - 40; text: "Код придёт в течение минуты" }
            Row {
                x: 16
                spacing: 12
                Avatar { objectName: "avatar"; name: "Анна Мария"; avatarId: "u1"; size: 48 }
                Avatar { name: "Борис"; avatarId: "u2"; size: 48; square: true }
                Avatar { name: "Orvel"; avatarId: "orvel"; size: 48 }
                Avatar { name: "👩‍💻"; avatarId: "u3"; size: 48 }
            }
            SectionLabel { text: "Жесты" }
            SwipeActionsRow {
                objectName: "swipeRow"
                rowId: "gallery"
                width: parent.width
                height: 56
                trailingActions: [ SwipeAction { actionId: "pin"; label: "Закрепить"; icon: "pin"; color: Theme.colors.accentBright } ]
                ListRow { title: "Проведите влево"; icon: "chats" }
            }
            SwipeToReply {
                objectName: "reply"
                width: parent.width
                height: 48
                Rectangle {
                    x: 16; width: 220; height: 40; radius: 14
                    color: Theme.colors.otherBubble
                    Text { anchors.centerIn: parent; text: "Потяните влево, чтобы ответить"; color: Theme.colors.textPrimary; font.family: Theme.bodyFamily; font.pixelSize: 13 }
                }
            }
            Row {
                x: 16
                spacing: 16
                SlideHandle {
                    objectName: "slide"
                    travel: 56
                    width: 48; height: 48
                    Rectangle { width: 48; height: 48; radius: 24; color: Theme.colors.accentBright
                        GlyphIcon { anchors.centerIn: parent; name: "mic"; size: 24; color: "#FFFFFF" } }
                }
                DismissibleViewer {
                    objectName: "viewer"
                    width: 120; height: 48
                    backdrop: Theme.colors.textPrimary
                    Rectangle { anchors.fill: parent; anchors.margins: 6; radius: 6; color: Theme.colors.cardSurface }
                }
                Rectangle {
                    width: 120; height: 48; color: Theme.scheme.surface
                    SheetHandle { objectName: "sheetHandle"; anchors.horizontalCenter: parent.horizontalCenter }
                }
            }
            SectionLabel { text: "Стек страниц" }
            PageStackView {
                objectName: "pages"
                x: 16
                width: parent.width - 32
                height: 120
                initialPage: Component {
                    Rectangle { color: Theme.colors.cardSurface
                        PageTitle { width: parent.width; topGap: 14; text: "Чаты" } }
                }
            }
        }
        Component.onCompleted: Kit.showSnack(column, "Сохранено")
    }
}
)";
}

// Both ways out restore the theme kind that was set on entry, so a new early return has to do the
// same.
QImage kitSheet(OrvelThemeKind kind, QString* error) {
    // The static module registration lives next to this function; referring to it links it in.
    [[maybe_unused]] volatile auto registration = &qml_register_types_Orvel_Design;
    // Qt wants the graphics API chosen before the first QQuickWindow is constructed. The check
    // skips the call on later runs, when a window has already existed.
    if (QQuickWindow::graphicsApi() != QSGRendererInterface::Software)
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    OrvelTheme* theme = OrvelTheme::instance();
    const OrvelThemeKind before = theme->kind();
    // Set before the page is created, so its first bindings already read the wanted colours.
    theme->setKind(kind);

    // Locals are destroyed in reverse order: the window goes first, then the page, the component
    // and last the engine, which the page depends on. Keep the declarations in this order.
    QQmlEngine engine;
    // Lets the import of Orvel.Design resolve to a module folder inside the compiled-in resources.
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    // The URL only serves as the base for relative names and as the label in error messages; the
    // source comes from the byte array.
    component.setData(kitGalleryQml(), QUrl(QStringLiteral("qrc:/gallery/KitGallery.qml")));
    // The caller owns what create() returns, and it returns null when the source has errors.
    std::unique_ptr<QObject> object(component.create());
    auto* root = qobject_cast<QQuickItem*>(object.get());
    // Null covers both a failed creation and a root object that is not a QQuickItem.
    if (!root) {
        if (error) *error = component.errorString();
        theme->setKind(before);
        return {};
    }
    QQuickWindow window;
    window.resize(int(root->width()), int(root->height()));
    // This sets the visual parent only; the unique_ptr still owns the page.
    root->setParentItem(window.contentItem());
    window.show();
    // Let the snack notice fade in (real time: its fade is the view's own animation).
    QElapsedTimer wait;
    // Animations advance from the event loop, so a plain sleep would leave the snack where it
    // started. The loop ends at the first check that finds 250 ms passed, and the short sleep
    // keeps it from spinning.
    wait.start();
    while (wait.elapsed() < 250) {
        // This runs whatever events are pending in the application, not just those of this window.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    // Brings the grab to the pixel format the painted sheets use.
    QImage image = window.grabWindow().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    window.hide();
    root->setParentItem(nullptr);
    // Comes after the grab, as an earlier switch could recolour the page before it is captured.
    theme->setKind(before);
    return image;
}

}  // namespace orvel::gallery
