#pragma once

#include <QMimeData>

#include <memory>

namespace vontel::platform {

// A deep copy of every format, including the image, colour and URL values Qt keeps outside the
// byte formats; nullptr when the source offers nothing.
std::unique_ptr<QMimeData> copyMimeData(const QMimeData* source);

} // namespace vontel::platform
