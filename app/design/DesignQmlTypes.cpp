// Registers the kit's C++ types with the QML module Orvel.Design.
#include "design/DesignQmlTypes.h"

#include <QQmlEngine>
#include <QtQml/qqmlmoduleregistration.h>

#include "design/backdrop/SceneBackdrop.h"
#include "design/glyphs/GlyphIcon.h"
#include "design/kit/KitQmlTypes.h"
#include "design/motion/IdleMotion.h"
#include "design/painters/BubbleTick.h"
#include "design/painters/PainterItems.h"
#include "design/swan/SwanMascotItem.h"
#include "design/theme/OrvelTheme.h"

void qml_register_types_Orvel_Design() {
    using namespace orvel::design;
    constexpr const char* uri = "Orvel.Design";
    // The engine runs this callback when QML first needs Theme, and gets the same instance that
    // the C++ items read.
    qmlRegisterSingletonType<OrvelTheme>(uri, 1, 0, "Theme", [](QQmlEngine*, QJSEngine*) -> QObject* {
        OrvelTheme* theme = OrvelTheme::instance();
        // Without this the QML engine would own the returned object and delete it when the engine
        // goes, leaving C++ users of instance() with a dead pointer.
        QQmlEngine::setObjectOwnership(theme, QQmlEngine::CppOwnership);
        return theme;
    });
    // Only the meta-object is registered: QML can read the enumeration's values, while an attempt
    // to create an instance fails with the given text.
    qmlRegisterUncreatableMetaObject(ThemeKindEnum::staticMetaObject, uri, 1, 0, "ThemeKind", "an enumeration");
    qmlRegisterUncreatableMetaObject(SwanModeEnum::staticMetaObject, uri, 1, 0, "SwanMode", "an enumeration");
    qmlRegisterUncreatableMetaObject(BubbleTickEnum::staticMetaObject, uri, 1, 0, "BubbleTick", "an enumeration");
    qmlRegisterType<SceneBackdrop>(uri, 1, 0, "SceneBackdrop");
    qmlRegisterType<SwanMascotItem>(uri, 1, 0, "SwanMascotItem");
    qmlRegisterType<IdleMotion>(uri, 1, 0, "IdleMotion");
    qmlRegisterType<GlyphIcon>(uri, 1, 0, "GlyphIcon");
    qmlRegisterType<TicksItem>(uri, 1, 0, "Ticks");
    qmlRegisterType<CheckBadgeItem>(uri, 1, 0, "CheckBadge");
    qmlRegisterType<ProgressArcItem>(uri, 1, 0, "ProgressArc");
    qmlRegisterType<BubbleTailItem>(uri, 1, 0, "BubbleTail");
    qmlRegisterType<WatermarkItem>(uri, 1, 0, "Watermark");
    qmlRegisterType<DeliveryMarkItem>(uri, 1, 0, "DeliveryMark");
    registerKitQmlTypes(uri);
    qmlRegisterModule(uri, 1, 0);
}

// The constructor runs when the library is loaded and merely records the function under the
// module's name; the QML engine calls it once the module is needed.
static const QQmlModuleRegistration orvelDesignRegistration("Orvel.Design", qml_register_types_Orvel_Design);
