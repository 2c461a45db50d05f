/*
 * Groups the looks of the colour scheme, input fields, text buttons, navigation bar, dividers and
 * snack messages into small value types that AppTheme holds as members. Measurements and flags
 * have their defaults here, while buildAppTheme fills in most colours and the fonts from the
 * tokens of a kind. A measurement changed here therefore reaches each theme kind at once. The
 * types are gadgets with CONSTANT properties, so QML can read them but gets no signal when a field
 * changes.
 */
#pragma once

#include <QColor>
#include <QFont>
#include <QObject>

namespace orvel::design {

// Component looks that the theme sets for every screen.

struct ColorScheme {
    Q_GADGET
    Q_PROPERTY(bool dark MEMBER dark CONSTANT)
    Q_PROPERTY(QColor seed MEMBER seed CONSTANT)
    Q_PROPERTY(QColor primary MEMBER primary CONSTANT)
    Q_PROPERTY(QColor onPrimary MEMBER onPrimary CONSTANT)
    Q_PROPERTY(QColor secondary MEMBER secondary CONSTANT)
    Q_PROPERTY(QColor surface MEMBER surface CONSTANT)
    Q_PROPERTY(QColor onSurface MEMBER onSurface CONSTANT)
    Q_PROPERTY(QColor error MEMBER error CONSTANT)
    Q_PROPERTY(QColor outline MEMBER outline CONSTANT)

public:
    // Set by buildAppTheme from the theme kind, together with AppTheme::dark; the two have to
    // agree.
    bool dark = false;
    // Invalid colours until buildAppTheme assigns them, so a default-made scheme is not ready to
    // paint with.
    QColor seed, primary, onPrimary, secondary, surface, onSurface, error, outline;
};

// The three groups here are text, spacing and border. buildAppTheme sets the five colours and
// leaves the numbers and flags as they are below.
struct InputTheme {
    Q_GADGET
    Q_PROPERTY(QColor labelColor MEMBER labelColor CONSTANT)
    Q_PROPERTY(double labelSize MEMBER labelSize CONSTANT)
    Q_PROPERTY(QColor hintColor MEMBER hintColor CONSTANT)
    Q_PROPERTY(double hintSize MEMBER hintSize CONSTANT)
    Q_PROPERTY(bool dense MEMBER dense CONSTANT)
    Q_PROPERTY(double paddingHorizontal MEMBER paddingHorizontal CONSTANT)
    Q_PROPERTY(double paddingVertical MEMBER paddingVertical CONSTANT)
    Q_PROPERTY(QColor fillColor MEMBER fillColor CONSTANT)
    Q_PROPERTY(double cornerRadius MEMBER cornerRadius CONSTANT)
    Q_PROPERTY(double gapPadding MEMBER gapPadding CONSTANT)
    Q_PROPERTY(QColor borderColor MEMBER borderColor CONSTANT)
    Q_PROPERTY(double borderWidth MEMBER borderWidth CONSTANT)
    Q_PROPERTY(QColor focusedBorderColor MEMBER focusedBorderColor CONSTANT)
    Q_PROPERTY(double focusedBorderWidth MEMBER focusedBorderWidth CONSTANT)
    Q_PROPERTY(bool alignLabelWithHint MEMBER alignLabelWithHint CONSTANT)

public:
    QColor labelColor;
    double labelSize = 16;
    QColor hintColor;
    double hintSize = 16;
    bool dense = true;
    double paddingHorizontal = 14;
    double paddingVertical = 12;
    QColor fillColor;
    double cornerRadius = 14;
    double gapPadding = 4;
    QColor borderColor;
    double borderWidth = 1;
    QColor focusedBorderColor;
    // Thicker than borderWidth by 0.4, so focus shows in the line's weight as well as in its
    // colour.
    double focusedBorderWidth = 1.4;
    bool alignLabelWithHint = false;
};

// Only the foreground and the label font come from the theme kind; the minimum size, padding and
// underline are the same in all kinds.
struct TextButtonTheme {
    Q_GADGET
    Q_PROPERTY(QColor foreground MEMBER foreground CONSTANT)
    Q_PROPERTY(double minWidth MEMBER minWidth CONSTANT)
    Q_PROPERTY(double minHeight MEMBER minHeight CONSTANT)
    Q_PROPERTY(double paddingHorizontal MEMBER paddingHorizontal CONSTANT)
    Q_PROPERTY(QFont labelFont MEMBER labelFont CONSTANT)
    Q_PROPERTY(double activeUnderline MEMBER activeUnderline CONSTANT)

public:
    QColor foreground;
    double minWidth = 44;
    double minHeight = 48;
    double paddingHorizontal = 12;
    QFont labelFont;
    double activeUnderline = 2;  // underline thickness while pressed, hovered or focused; none otherwise
};

struct NavigationBarTheme {
    Q_GADGET
    Q_PROPERTY(QColor background MEMBER background CONSTANT)
    Q_PROPERTY(QColor indicator MEMBER indicator CONSTANT)
    Q_PROPERTY(QFont labelFont MEMBER labelFont CONSTANT)
    Q_PROPERTY(QColor labelColor MEMBER labelColor CONSTANT)

public:
    // buildAppTheme leaves this and the indicator alone, so both stay transparent in every theme
    // it builds.
    QColor background = Qt::transparent;
    QColor indicator = Qt::transparent;
    QFont labelFont;
    QColor labelColor;
};

struct DividerTheme {
    Q_GADGET
    Q_PROPERTY(QColor color MEMBER color CONSTANT)
    Q_PROPERTY(double thickness MEMBER thickness CONSTANT)
    Q_PROPERTY(double space MEMBER space CONSTANT)

public:
    QColor color;
    // Equal to space by default; a thicker line needs both values looked at.
    double thickness = 1;
    double space = 1;
};

struct SnackTheme {
    Q_GADGET
    Q_PROPERTY(QColor background MEMBER background CONSTANT)
    Q_PROPERTY(QColor textColor MEMBER textColor CONSTANT)
    Q_PROPERTY(QFont font MEMBER font CONSTANT)
    Q_PROPERTY(bool floating MEMBER floating CONSTANT)
    Q_PROPERTY(double cornerRadius MEMBER cornerRadius CONSTANT)

public:
    QColor background;
    // White in each built theme, whatever the kind, so it depends on a dark background.
    QColor textColor;
    QFont font;
    bool floating = true;
    double cornerRadius = 14;
};

}  // namespace orvel::design

// These stand outside the namespace because the macro specialises a Qt template, and they let each
// look be carried in a QVariant. A new component type needs its own line here.
Q_DECLARE_METATYPE(orvel::design::ColorScheme)
Q_DECLARE_METATYPE(orvel::design::InputTheme)
Q_DECLARE_METATYPE(orvel::design::TextButtonTheme)
Q_DECLARE_METATYPE(orvel::design::NavigationBarTheme)
Q_DECLARE_METATYPE(orvel::design::DividerTheme)
Q_DECLARE_METATYPE(orvel::design::SnackTheme)
