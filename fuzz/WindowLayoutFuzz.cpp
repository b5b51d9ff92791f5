// The window layout's file: whatever it holds, a layout the reader takes has
// frames a screen can show and at most the single-stock windows it opens, is
// written to a file that reads back as the same places, and that written form
// is the reader's fixed point. A damaged file holds no places and is never
// written over.

#include "FuzzSupport.h"
#include "common/WindowLayout.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

using namespace vantorel;

namespace {

QString describe(const QRect& r) {
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

void checkFrame(const QRect& frame) {
    // The reader's bound on a coordinate or a size: beyond it is damage.
    constexpr int farthest = 100000;
    fuzz::check(frame.width() > 0 && frame.height() > 0, "a frame has a size", describe(frame));
    for (const int v : {frame.x(), frame.y(), frame.width(), frame.height()})
        fuzz::check(v >= -farthest && v <= farthest, "a frame lies within the bound", describe(frame));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const quint8* data, size_t size) {
    fuzz::ensureApplication();
    static QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("layout.json"));
    const QString copy = QDir(dir.path()).filePath(QStringLiteral("layout-again.json"));
    const QByteArray input = fuzz::bytes(data, size);
    fuzz::writeFile(path, input);

    WindowLayout layout = WindowLayout::read(path);
    // The window keys the file names, found the plain way.
    const QJsonDocument doc = QJsonDocument::fromJson(input);
    const QStringList keys = doc.object().value(QStringLiteral("windows")).toObject().keys();
    if (layout.isDamaged()) {
        fuzz::check(!doc.isObject(), "only a file that is no JSON object is damaged");
        fuzz::check(layout.stockWindows().isEmpty(), "a damaged file opens no single-stock window");
        layout.setPlace(QStringLiteral("main"), QRect(1, 2, 300, 400));
        fuzz::check(!layout.write(path) && fuzz::fileContents(path) == input,
                    "a damaged file is left as it was");
        return 0;
    }
    fuzz::check(doc.isObject(), "a layout is a JSON object");

    fuzz::check(layout.stockWindows().size() <= kMostStockWindows,
                "at most the single-stock windows it opens");
    for (const StockWindowPlace& place : layout.stockWindows())
        checkFrame(place.frame);
    for (const QString& key : keys) {
        if (const std::optional<QRect> frame = layout.place(key))
            checkFrame(*frame);
    }

    fuzz::check(layout.write(copy), "a layout read is written");
    const QByteArray written = fuzz::fileContents(copy);
    const WindowLayout again = WindowLayout::read(copy);
    fuzz::check(!again.isDamaged(), "the written layout is no damage");
    fuzz::check(again.stockWindows() == layout.stockWindows(), "the single-stock windows read back");
    for (const QString& key : keys)
        fuzz::check(again.place(key) == layout.place(key), "a place reads back", key);
    fuzz::check(again.write(copy) && fuzz::fileContents(copy) == written,
                "the written form writes again the same");
    return 0;
}
