#pragma once

#include <QString>

namespace orvel::data {

// The last path component with control, reserved and direction-override characters handled, at
// most its last 120 code points; a reserved device name gets a leading "_"; "файл" / "file" (by
// the app language) when nothing usable is left.
QString sanitizeFileName(const QString& name);

// The lower-case text after the last "."; empty when there is none.
QString fileExtensionOf(const QString& name);
// "photo", "video" or "file" by the extension (never "voice").
QString fileKindOf(const QString& name);
// The MIME type by the extension; "application/octet-stream" for anything unknown.
QString mimeTypeOf(const QString& name);
// 16 secure random bytes as lower-case hex grouped 8-4-4-4-12: the id of a file kept on this device.
QString randomFileId();

}  // namespace orvel::data
