#pragma once

#include "platform/ClipboardReader.h"

namespace orvel::host {

// The application's clipboard through Qt (X11 selections or the Wayland data device).
class QtClipboardReader : public ClipboardReader {
public:
    QList<QUrl> urls() override;
    QImage image() override;
};

}  // namespace orvel::host
