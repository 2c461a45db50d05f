#pragma once

#include <QImage>
#include <QList>
#include <QUrl>

namespace orvel::host {

// What the host reads from the system clipboard.
class ClipboardReader {
public:
    virtual ~ClipboardReader() = default;
    // The clipboard's URL list ("text/uri-list"), in order; empty when it holds none.
    virtual QList<QUrl> urls() = 0;
    // The clipboard's picture; a null image when it holds none.
    virtual QImage image() = 0;
};

}  // namespace orvel::host
