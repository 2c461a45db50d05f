#pragma once

#include <QObject>
#include <QString>

namespace orvel::design {

enum class OrvelSwanMode { still = 0, splash = 1, breath = 2, talk = 3 };

// "OrvelSwanMode." followed by the name.
QString swanModeText(OrvelSwanMode mode);

// The modes as QML sees them: SwanMode.Still, SwanMode.Splash, SwanMode.Breath, SwanMode.Talk.
class SwanModeEnum {
    Q_GADGET
public:
    enum Value { Still = 0, Splash = 1, Breath = 2, Talk = 3 };
    Q_ENUM(Value)
};

}  // namespace orvel::design
