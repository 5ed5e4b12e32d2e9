/*
 * Converts text between UTF-8 and QString with explicit lengths, so embedded zeros survive and
 * views need no terminator.
 */
#include "views/qt/text.h"

#include <QByteArray>

namespace tonvale {

QString ToQString(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string ToUtf8(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

}  // namespace tonvale
