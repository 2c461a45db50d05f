/*
 * Presents one stored AppTheme to QML as properties, and every property that depends on the kind
 * shares the changed signal. Writing kind replaces the stored theme, after which bindings read
 * their token groups again. Font families and the font loading result stay fixed for the life of
 * the object, and reduced motion has its own signal because it doesn't depend on the kind.
 */
#pragma once

#include <QColor>
#include <QObject>
#include <QVariantList>

#include "design/theme/AppTheme.h"

namespace orvel::design {

// The theme as screens see it: one object (the QML singleton `Theme` of Orvel.Design) whose token
// roles, text styles and component looks follow the current kind. Screens bind by role, e.g.
// `Theme.colors.pageBackground`, `Theme.text.bodyMedium.font`, never by value.
class OrvelTheme : public QObject {
    Q_OBJECT
    Q_PROPERTY(int kind READ kindIndex WRITE setKindIndex NOTIFY changed)
    Q_PROPERTY(QString kindName READ kindName NOTIFY changed)
    Q_PROPERTY(bool dark READ dark NOTIFY changed)
    Q_PROPERTY(orvel::design::ColorTokens colors READ colors NOTIFY changed)
    Q_PROPERTY(orvel::design::SignalColorTokens signalColors READ signalColors NOTIFY changed)
    Q_PROPERTY(orvel::design::ScenePalette scene READ scene NOTIFY changed)
    Q_PROPERTY(orvel::design::ColorScheme scheme READ scheme NOTIFY changed)
    Q_PROPERTY(orvel::design::TextTheme text READ text NOTIFY changed)
    Q_PROPERTY(orvel::design::InputTheme input READ input NOTIFY changed)
    Q_PROPERTY(orvel::design::TextButtonTheme textButton READ textButton NOTIFY changed)
    Q_PROPERTY(orvel::design::NavigationBarTheme navigationBar READ navigationBar NOTIFY changed)
    Q_PROPERTY(orvel::design::DividerTheme divider READ divider NOTIFY changed)
    Q_PROPERTY(orvel::design::SnackTheme snack READ snack NOTIFY changed)
    Q_PROPERTY(QVariantList entityColors READ entityColorList NOTIFY changed)
    Q_PROPERTY(QString bodyFamily READ bodyFamily CONSTANT)
    Q_PROPERTY(QString displayFamily READ displayFamily CONSTANT)
    Q_PROPERTY(bool fontsLoaded READ fontsLoaded CONSTANT)
    Q_PROPERTY(bool reducedMotion READ reducedMotion WRITE setReducedMotion NOTIFY reducedMotionChanged)

public:
    // The process-wide theme; the first call loads the kit's fonts (needs a QGuiApplication).
    static OrvelTheme* instance();

    OrvelThemeKind kind() const { return theme_.kind; }
    void setKind(OrvelThemeKind kind);
    // The reference stays valid as long as the object, but setKind assigns over the value behind
    // it; copy whatever has to survive a change of kind.
    const AppTheme& appTheme() const { return theme_; }

    int kindIndex() const { return static_cast<int>(theme_.kind); }
    // No index is refused: 7 gives day and -3 gives dark. The changed signal follows only if the
    // resulting kind differs from the current one.
    void setKindIndex(int index) { setKind(themeKindFromIndex(index)); }
    QString kindName() const { return themeKindText(theme_.kind); }
    bool dark() const { return theme_.dark; }
    // This getter and the next two derive their value from theme_ on each read, so they need no
    // update of their own when the kind changes.
    ColorTokens colors() const { return colorTokensOf(theme_); }
    SignalColorTokens signalColors() const { return signalColorsOf(theme_); }
    ScenePalette scene() const { return scenePaletteOf(theme_); }
    ColorScheme scheme() const { return theme_.scheme; }
    TextTheme text() const { return theme_.text; }
    InputTheme input() const { return theme_.input; }
    TextButtonTheme textButton() const { return theme_.textButton; }
    NavigationBarTheme navigationBar() const { return theme_.navigationBar; }
    DividerTheme divider() const { return theme_.divider; }
    SnackTheme snack() const { return theme_.snack; }
    QVariantList entityColorList() const;
    QString bodyFamily() const;
    QString displayFamily() const;
    // Decided once in the constructor and therefore CONSTANT; a later successful loadKitFonts call
    // wouldn't show here.
    bool fontsLoaded() const { return fontsLoaded_; }
    bool reducedMotion() const;
    void setReducedMotion(bool reduced);

signals:
    void changed();
    void reducedMotionChanged();

private:
    // Private, so that instance() stays the way to get the object.
    OrvelTheme();

    // Members are initialised in the order of declaration, so this has to stay above theme_; the
    // order in the constructor's initialiser list has no effect.
    bool fontsLoaded_ = false;  // loaded before the theme's text styles are built
    AppTheme theme_;
};

}  // namespace orvel::design
