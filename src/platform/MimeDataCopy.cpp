#include "MimeDataCopy.h"

#include <QImage>

namespace vontel::platform {

std::unique_ptr<QMimeData> copyMimeData(const QMimeData* source) {
    if (!source || source->formats().isEmpty())
        return nullptr;
    auto copy = std::make_unique<QMimeData>();
    // Qt's own image and colour types are values, not bytes: carry them as values.
    if (source->hasImage())
        copy->setImageData(source->imageData());
    if (source->hasColor())
        copy->setColorData(source->colorData());
    for (const QString& format : source->formats()) {
        if (copy->hasFormat(format))
            continue;
        copy->setData(format, source->data(format));
    }
    return copy;
}

} // namespace vontel::platform
